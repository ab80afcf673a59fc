// The raylib 3.5 calls the game makes, for the verifier: no window, no GL, no sound
// card. Drawing and sound do nothing; there is no device input, since a replay
// gives every frame's (input_playback); the numbers come from the one generator
// every build of the game shares (vextorm_random.c, from cmake/raylib-random.patch);
// and the world point under the pointer is worked out with raylib's own matrices,
// as GetScreenToWorld2D does in core.c, so it comes out the same bits.
#include "raylib.h"
#include "raymath.h"
#include "rlgl.h"

namespace {

constexpr int logical_width = 1280, logical_height = 960;
bool window_open = false;

}  // namespace

// ---------------------------------------------------------------- the window and frames
void SetConfigFlags(unsigned int) {}
void InitWindow(int, int, const char *) { window_open = true; }
bool IsWindowReady() { return window_open; }
void CloseWindow() { window_open = false; }
bool WindowShouldClose() { return false; }
void ClearWindowState(unsigned int) {}
void SetWindowSize(int, int) {}
void SetWindowPosition(int, int) {}
void SetWindowMonitor(int) {}
void ToggleFullscreen() {}
Vector2 GetWindowPosition() { return Vector2{0, 0}; }
int GetScreenWidth() { return logical_width; }
int GetScreenHeight() { return logical_height; }
int GetMonitorWidth(int) { return logical_width; }
int GetMonitorHeight(int) { return logical_height; }
void HideCursor() {}
void SetTargetFPS(int) {}
void SetTraceLogCallback(TraceLogCallback) {}
void SetTraceLogExit(int) {}
void BeginDrawing() {}
void EndDrawing() {}
void ClearBackground(Color) {}
void BeginMode2D(Camera2D) {}
void EndMode2D() {}
void BeginTextureMode(RenderTexture2D) {}
void EndTextureMode() {}
void BeginBlendMode(int) {}
void EndBlendMode() {}
void BeginShaderMode(Shader) {}
void EndShaderMode() {}
void rlSetBlendMode(int, int, int) {}

// raylib 3.5's GetCameraMatrix2D and GetScreenToWorld2D, through raymath as there.
Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera)
{
    const Matrix origin = MatrixTranslate(-camera.target.x, -camera.target.y, 0.0f);
    const Matrix rotation = MatrixRotate(Vector3{0.0f, 0.0f, 1.0f}, camera.rotation * DEG2RAD);
    const Matrix scale = MatrixScale(camera.zoom, camera.zoom, 1.0f);
    const Matrix translation = MatrixTranslate(camera.offset.x, camera.offset.y, 0.0f);
    const Matrix camera_matrix = MatrixMultiply(MatrixMultiply(origin, MatrixMultiply(scale, rotation)), translation);
    const Vector3 world = Vector3Transform(Vector3{position.x, position.y, 0}, MatrixInvert(camera_matrix));
    return Vector2{world.x, world.y};
}

// ---------------------------------------------------------------- input: none of the device's own
bool IsKeyDown(int) { return false; }
bool IsKeyPressed(int) { return false; }
bool IsMouseButtonDown(int) { return false; }
bool IsMouseButtonPressed(int) { return false; }
float GetMouseWheelMove() { return 0.0f; }
Vector2 GetMousePosition() { return Vector2{0, 0}; }

// ---------------------------------------------------------------- numbers
int GetRandomValue(int min, int max) { return VextormRandomValue(min, max); }

// ---------------------------------------------------------------- pictures, text and shaders: nothing is drawn
Color Fade(Color color, float alpha)
{
    if (alpha < 0.0f) alpha = 0.0f;
    else if (alpha > 1.0f) alpha = 1.0f;
    return Color{color.r, color.g, color.b, static_cast<unsigned char>(255.0f * alpha)};
}
Image LoadImageFromMemory(const char *, const unsigned char *, int) { return Image{}; }
Image GenImageColor(int width, int height, Color)
{
    Image image{};
    image.width = width;
    image.height = height;
    return image;
}
void ImageFormat(Image *, int) {}
Color *LoadImageColors(Image) { return nullptr; }
void UnloadImageColors(Color *) {}
void UnloadImage(Image) {}
Texture2D LoadTextureFromImage(Image image)
{
    Texture2D t{};
    t.width = image.width;
    t.height = image.height;
    return t;
}
void UnloadTexture(Texture2D) {}
RenderTexture2D LoadRenderTexture(int, int) { return RenderTexture2D{}; }
void SetTextureFilter(Texture2D, int) {}
void DrawTextureEx(Texture2D, Vector2, float, float, Color) {}
void DrawTexturePro(Texture2D, Rectangle, Rectangle, Vector2, float, Color) {}
void DrawTextureRec(Texture2D, Rectangle, Vector2, Color) {}
void DrawTextureTiled(Texture2D, Rectangle, Rectangle, Vector2, float, float, Color) {}
void DrawTextureV(Texture2D, Vector2, Color) {}
void DrawRectangleGradientV(int, int, int, int, Color, Color) {}
Font GetFontDefault() { return Font{}; }
Font LoadFontFromImage(Image, Color, int) { return Font{}; }
void UnloadFont(Font) {}
void DrawTextEx(Font, const char *, Vector2, float, float, Color) {}
Vector2 MeasureTextEx(Font, const char *, float, float) { return Vector2{0, 0}; }
Shader GetShaderDefault() { return Shader{}; }
Shader LoadShaderCode(const char *, const char *) { return Shader{}; }
void UnloadShader(Shader) {}
int GetShaderLocation(Shader, const char *) { return -1; }
void SetShaderValueV(Shader, int, const void *, int, int) {}

// ---------------------------------------------------------------- sound: no device
void InitAudioDevice() {}
bool IsAudioDeviceReady() { return false; }
Wave LoadWaveFromMemory(const char *, const unsigned char *, int) { return Wave{}; }
void UnloadWave(Wave) {}
Sound LoadSoundFromWave(Wave) { return Sound{}; }
void UnloadSound(Sound) {}
void PlaySound(Sound) {}
void SetSoundVolume(Sound, float) {}
void SetSoundPitch(Sound, float) {}
