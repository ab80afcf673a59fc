// The raylib test double: see raylib_double.h.
#include "raylib_double.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "raymath.h"
#define GLFW_INCLUDE_NONE
#include "GLFW/glfw3.h"

namespace td {

// These variables with external linkage are read and set directly by tests, while the state in the
// unnamed namespace below is reached through the functions. reset puts both groups back to their
// starting values, so a new variable that must not carry over from one test to the next needs a
// line there.
bool window_fails = false;
bool audio_fails = false;
unsigned int config_flags = 0;
bool recording = true;
std::vector<DrawCall> draws;
std::vector<SoundCall> sounds;
std::vector<std::string> loaded;
std::vector<std::string> unloaded;
std::vector<std::string> calls;
std::vector<RandomDraw> randoms;
bool shader_fails = false;
std::string shader_code;
int blend_src = -1, blend_dst = -1, blend_equation = -1;
void (*on_frame)() = nullptr;
int (*random_source)(int, int) = nullptr;

namespace {

// Key codes index the arrays below directly, so a code is checked against 0..511 before it is
// used. The input queries answer for a code outside that range as for a key that is up.
constexpr int KEYS = 512;
constexpr int BUTTONS = 3;

struct Hold {
    int code, first, last;
};

int frames = 0;
// Negative means that no close is scheduled. After close_at(3), WindowShouldClose turns true once
// the third EndDrawing has run, and stays true.
int close_frame = -1;
bool window_ready = false;
bool audio_ready = false;
int blend_mode = BLEND_ALPHA;
int screen_w = 1280, screen_h = 960;
int pending_w = -1, pending_h = -1;         // asked for, arriving with the next EndDrawing
int monitor_w = 1920, monitor_h = 1080;
Vector2 window_pos = {0, 0};
bool fullscreen = false;

// key_now is what the game reads and is derived from key_manual or a matching entry in key_holds.
// key_before is key_now as it stood at the last EndDrawing. A press or release is the difference
// between the two, so key_before must not change in the middle of a frame.
bool key_now[KEYS], key_before[KEYS], key_manual[KEYS];
bool button_now[BUTTONS], button_before[BUTTONS], button_manual[BUTTONS];
std::vector<Hold> key_holds, button_holds;
std::vector<std::pair<int, float>> wheels;
std::vector<std::pair<int, Vector2>> mice;
float wheel_now = 0.0f;
Vector2 mouse_now = {0, 0};

std::vector<int> random_queue;
// Index of the next queued value to hand out. Used values stay in the queue and are skipped by
// this index until reset clears both.
size_t random_next = 0;

// One counter serves textures, render textures, fonts, shaders and sounds, so ids of different
// kinds do not collide. It starts at 1 because 0 stands for no texture, the default shader or an
// empty sound. reset leaves it running, so an id from before a reset is not handed out again.
unsigned int next_id = 1;
std::map<std::string, std::pair<int, int>> sizes;
struct SoundInfo {
    std::string file;
    float volume = 1.0f, pitch = 1.0f;
};
// An entry outlives UnloadSound, so the sound's file name can still be looked up by id until
// reset.
std::map<unsigned int, SoundInfo> sound_info;
std::map<unsigned int, std::string> texture_files;
std::map<unsigned int, std::vector<Color>> image_textures;
unsigned int shader_now = 0;
std::vector<std::string> uniform_names;  // a uniform's location is its index here
std::map<std::string, std::vector<float>> uniform_values;

// Registered file bytes, and the name behind each picture or sound made of them.
struct MemoryImage {
    std::string name;
    int width, height;
    std::vector<Color> pixels;
};
struct MemoryWave {
    std::string name;
    int channels, sample_rate, frames;
};
// The key is the whole content of a file, zero bytes included. Two files with identical bytes
// therefore share one entry and the later registration gives the name, so files that must be told
// apart need different bytes.
std::map<std::string, MemoryImage> memory_images;
std::map<std::string, MemoryWave> memory_waves;
// Pixel or sample buffers allocated here, by address. An entry carries the name from the image or
// wave to what is made of it, and also marks the buffer as ours to free. reset must not clear it,
// or buffers still alive could no longer be released.
std::map<const void *, std::string> data_names;
const std::string generated = "(image)";  // the name of what GenImageColor makes

// Both ends count: a hold of 5..6 is down in frames 5 and 6 and up in 7. Overlapping holds of one
// code simply combine.
bool held(const std::vector<Hold> &holds, int code, int f)
{
    for (const Hold &h : holds)
        if (h.code == code && h.first <= f && f <= h.last) return true;
    return false;
}

// The state the game sees during frame f.
void compute_input(int f)
{
    for (int k = 0; k < KEYS; k++) key_now[k] = key_manual[k] || held(key_holds, k, f);
    for (int b = 0; b < BUTTONS; b++) button_now[b] = button_manual[b] || held(button_holds, b, f);
    // Starting from zero makes a wheel move last one frame, and several moves scripted for the
    // same frame add up. A value from set_wheel is also dropped here, so call set_wheel after the
    // functions that script input.
    wheel_now = 0.0f;
    for (auto &w : wheels)
        if (w.first == f) wheel_now += w.second;
    // The last matching entry in the order they were added wins, whatever its frame number, so
    // moves should be scripted in frame order. With no match the mouse stays where it was.
    for (auto &m : mice)
        if (m.first <= f) mouse_now = m.second;
}

// Made with the program, not on first use: a function's static would register its
// destructor then, and that can allocate in the middle of a run.
DrawCall scratch;

// Starts an entry with the frame, blend mode and shader in force and returns it for the caller to
// fill in. The reference points into draws, so it must be used before the next call, which may
// move the vector's storage.
DrawCall &record(DrawKind kind)
{
    // With recording off callers still get something to write to. Clearing it each time keeps
    // values from one call out of the next.
    if (!recording) return scratch = DrawCall{};
    draws.push_back(DrawCall{});
    DrawCall &d = draws.back();
    d.frame = frames;
    d.kind = kind;
    d.blend = blend_mode;
    d.shader = shader_now;
    return d;
}

// Takes the number from the last part of the path: "sfx/012.wav" gives 12, since atoi reads
// decimal digits and stops at the dot. A name needs at least one character before .wav, hence the
// minimum length of 5.
int slot_of(const std::string &file)
{
    size_t slash = file.find_last_of('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (base.size() < 5 || base.compare(base.size() - 4, 4, ".wav") != 0) return -1;
    return std::atoi(base.c_str());
}

// LoadSound stores the id itself in the buffer pointer, so the pointer must not be followed. An
// empty Sound has a null buffer and gives 0, which no loaded sound has.
unsigned int sound_id(Sound s) { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(s.stream.buffer)); }

}  // namespace

// Files registered with image_bytes and wave_bytes, the id counter and the table of live buffers
// are left as they are. Handles loaded earlier lose their names and pixels, so the game's assets
// have to be loaded again after this.
void reset(unsigned int seed)
{
    frames = 0;
    close_frame = -1;
    window_ready = false;
    audio_ready = false;
    window_fails = false;
    audio_fails = false;
    recording = true;
    on_frame = nullptr;
    random_source = nullptr;
    blend_mode = BLEND_ALPHA;
    config_flags = 0;
    screen_w = 1280;
    screen_h = 960;
    pending_w = pending_h = -1;
    monitor_w = 1920;
    monitor_h = 1080;
    window_pos = {0, 0};
    fullscreen = false;
    std::memset(key_now, 0, sizeof key_now);
    std::memset(key_before, 0, sizeof key_before);
    std::memset(key_manual, 0, sizeof key_manual);
    std::memset(button_now, 0, sizeof button_now);
    std::memset(button_before, 0, sizeof button_before);
    std::memset(button_manual, 0, sizeof button_manual);
    key_holds.clear();
    button_holds.clear();
    wheels.clear();
    mice.clear();
    wheel_now = 0.0f;
    mouse_now = {0, 0};
    random_queue.clear();
    random_next = 0;
    SetRandomState(seed);
    randoms.clear();
    sizes.clear();
    sound_info.clear();
    texture_files.clear();
    image_textures.clear();
    blend_src = blend_dst = blend_equation = -1;
    shader_fails = false;
    shader_code.clear();
    shader_now = 0;
    uniform_names.clear();
    uniform_values.clear();
    clear_records();
}

// Forgets what was recorded but keeps the frame, the input, the loaded assets and any queued
// random values, so a test can set up a scene and then look at a single step of it.
void clear_records()
{
    draws.clear();
    sounds.clear();
    loaded.clear();
    unloaded.clear();
    calls.clear();
    randoms.clear();
}

int frame() { return frames; }

void hold_key(int key, int first, int last)
{
    key_holds.push_back({key, first, last});
    // Recomputing at once lets a hold that covers the current frame take effect without waiting
    // for EndDrawing. Frame 0 depends on this, as no EndDrawing comes before it.
    compute_input(frames);
}

void hold_button(int button, int first, int last)
{
    button_holds.push_back({button, first, last});
    compute_input(frames);
}

void wheel_at(int f, float move)
{
    wheels.push_back({f, move});
    compute_input(frames);
}

void mouse_at(int f, float x, float y)
{
    mice.push_back({f, Vector2{x, y}});
    compute_input(frames);
}

void set_key(int key, bool down)
{
    if (key < 0 || key >= KEYS) return;
    key_manual[key] = down;
    // Letting go by hand does not cut a scripted hold short: the key stays down while a hold
    // covers this frame. key_before is untouched, so the change shows up as a press or release.
    key_now[key] = down || held(key_holds, key, frames);
}

void set_button(int button, bool down)
{
    if (button < 0 || button >= BUTTONS) return;
    button_manual[button] = down;
    button_now[button] = down || held(button_holds, button, frames);
}

void set_mouse(float x, float y)
{
    // Scripted moves are dropped, otherwise the next compute_input would put the mouse back to the
    // last of them.
    mice.clear();
    mouse_now = {x, y};
}

void set_wheel(float move) { wheel_now = move; }

void close_at(int f) { close_frame = f; }

void window_size(int width, int height)
{
    screen_w = width;
    screen_h = height;
    // A size still waiting is cancelled, so the next EndDrawing does not overwrite this one. The
    // same line makes a size that EndDrawing applies through this function arrive just once.
    pending_w = pending_h = -1;
}

void monitor_size(int width, int height)
{
    monitor_w = width;
    monitor_h = height;
}

void queue_random(const std::vector<int> &values)
{
    random_queue.insert(random_queue.end(), values.begin(), values.end());
}

int queued_randoms_left() { return static_cast<int>(random_queue.size() - random_next); }

void texture_size(const std::string &file, int width, int height) { sizes[file] = {width, height}; }

void image_bytes(const std::string &name, const std::vector<unsigned char> &bytes, int width, int height,
                 const std::vector<Color> &pixels)
{
    memory_images[std::string(bytes.begin(), bytes.end())] = MemoryImage{name, width, height, pixels};
}

void wave_bytes(const std::string &name, const std::vector<unsigned char> &bytes, int channels, int sample_rate,
                int frames)
{
    // frames here is the parameter, the length of the sound, which hides the frame counter of the
    // same name.
    memory_waves[std::string(bytes.begin(), bytes.end())] = MemoryWave{name, channels, sample_rate, frames};
}

std::vector<float> uniform(const std::string &name)
{
    auto it = uniform_values.find(name);
    return it == uniform_values.end() ? std::vector<float>{} : it->second;
}

std::string texture_file(unsigned int id)
{
    auto it = texture_files.find(id);
    return it == texture_files.end() ? std::string() : it->second;
}

// The pointer leads into the stored copy, not a new one. It stays good after UnloadTexture, which
// keeps the entry, but not after reset.
const std::vector<Color> *texture_pixels(unsigned int id)
{
    auto it = image_textures.find(id);
    return it == image_textures.end() ? nullptr : &it->second;
}

std::vector<DrawCall> draws_of(DrawKind kind)
{
    std::vector<DrawCall> out;
    for (const DrawCall &d : draws)
        if (d.kind == kind) out.push_back(d);
    return out;
}

std::vector<int> sound_slots()
{
    std::vector<int> out;
    for (const SoundCall &s : sounds) out.push_back(s.slot);
    return out;
}

}  // namespace td

using namespace td;

extern "C" {

// ---------------------------------------------------------------- window and frame
void InitWindow(int width, int height, const char *)
{
    window_ready = !window_fails;
    screen_w = width;
    screen_h = height;
    calls.push_back("InitWindow");
}
void CloseWindow(void) { window_ready = false; calls.push_back("CloseWindow"); }
bool IsWindowReady(void) { return window_ready; }
bool WindowShouldClose(void) { return close_frame >= 0 && frames >= close_frame; }
void SetTargetFPS(int fps) { calls.push_back("SetTargetFPS " + std::to_string(fps)); }
void HideCursor(void) { calls.push_back("HideCursor"); }
int GetScreenWidth(void) { return screen_w; }
int GetScreenHeight(void) { return screen_h; }
void SetConfigFlags(unsigned int flags)
{
    config_flags = flags;
    calls.push_back("SetConfigFlags");
}
void ClearWindowState(unsigned int) { calls.push_back("ClearWindowState"); }
int GetMonitorWidth(int monitor) { return monitor == 0 ? monitor_w : 0; }
int GetMonitorHeight(int monitor) { return monitor == 0 ? monitor_h : 0; }
void SetWindowSize(int width, int height)
{
    pending_w = width;
    pending_h = height;
    calls.push_back("SetWindowSize " + std::to_string(width) + "x" + std::to_string(height));
}
void SetWindowPosition(int x, int y)
{
    window_pos = {static_cast<float>(x), static_cast<float>(y)};
    calls.push_back("SetWindowPosition " + std::to_string(x) + "," + std::to_string(y));
}
Vector2 GetWindowPosition(void) { return window_pos; }
void SetWindowMonitor(int monitor)
{
    pending_w = monitor_w;
    pending_h = monitor_h;
    window_pos = {0, 0};
    calls.push_back("SetWindowMonitor " + std::to_string(monitor));
}
void ToggleFullscreen(void)
{
    fullscreen = !fullscreen;
    calls.push_back("ToggleFullscreen");
}
bool IsWindowFullscreen(void) { return fullscreen; }

// The GLFW calls the desktop window makes itself, beneath raylib.
GLFWwindow *glfwGetCurrentContext(void) { return window_ready ? reinterpret_cast<GLFWwindow *>(&window_ready) : nullptr; }
void glfwSetWindowMonitor(GLFWwindow *window, GLFWmonitor *monitor, int x, int y, int width, int height, int)
{
    if (window == nullptr) return;
    // Only a move to windowed mode changes state: the position at once, the size with the next
    // EndDrawing. A call with a monitor is just written to the record.
    if (monitor == nullptr) {
        pending_w = width;
        pending_h = height;
        window_pos = {static_cast<float>(x), static_cast<float>(y)};
    }
    calls.push_back(std::string("glfwSetWindowMonitor ") + (monitor ? "monitor " : "windowed ") + std::to_string(x) +
                    "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height));
}
// Recorded with each image's size and its first pixel, which the tests' pictures set.
void glfwSetWindowIcon(GLFWwindow *window, int count, const GLFWimage *images)
{
    if (window == nullptr) return;
    std::string call = "glfwSetWindowIcon";
    // Each image adds its size and the first byte of its pixels, so a 16 x 16 image starting with
    // 200 gives " 16x16:200". Every image must have at least one byte of pixels.
    for (int i = 0; i < count; i++)
        call += " " + std::to_string(images[i].width) + "x" + std::to_string(images[i].height) + ":" +
                std::to_string(images[i].pixels[0]);
    calls.push_back(call);
}
void SetTraceLogLevel(int) {}
void SetTraceLogExit(int) {}
void SetTraceLogCallback(TraceLogCallback) {}
void TraceLog(int, const char *, ...) {}

void BeginDrawing(void) {}
// The order matters: the old input is saved before it is recomputed, the counter moves on before
// the script is looked up, and a requested size is in place before on_frame runs. on_frame comes
// last so that what it sets is not overwritten by compute_input.
void EndDrawing(void)
{
    // raylib polls input here: what was current becomes the previous state.
    std::memcpy(key_before, key_now, sizeof key_now);
    std::memcpy(button_before, button_now, sizeof button_now);
    frames++;
    if (pending_w >= 0) window_size(pending_w, pending_h);
    compute_input(frames);
    if (on_frame) on_frame();
}
void ClearBackground(Color color) { record(D_CLEAR).color = color; }
void BeginMode2D(Camera2D) { record(D_BEGIN_MODE2D); }
void EndMode2D(void) { record(D_END_MODE2D); }
void BeginBlendMode(int mode)
{
    // Set before recording, so the begin entry shows the new mode. EndBlendMode likewise returns
    // to alpha first and its entry shows alpha. Modes are not stacked: ending an inner one gives
    // alpha, not the outer mode.
    blend_mode = mode;
    record(D_BEGIN_BLEND);
}
void EndBlendMode(void)
{
    blend_mode = BLEND_ALPHA;
    record(D_END_BLEND);
}

// Builds the camera's world-to-screen matrix and applies its inverse. With target (100, 50),
// offset (640, 480), zoom 2 and no rotation, screen (640, 480) is world (100, 50) and screen (660,
// 480) is world (110, 50). The zoom must not be 0, as the matrix then has no inverse.
Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera)
{
    Matrix origin = MatrixTranslate(-camera.target.x, -camera.target.y, 0.0f);
    Matrix rotation = MatrixRotate(Vector3{0.0f, 0.0f, 1.0f}, camera.rotation * DEG2RAD);
    Matrix scale = MatrixScale(camera.zoom, camera.zoom, 1.0f);
    Matrix translation = MatrixTranslate(camera.offset.x, camera.offset.y, 0.0f);
    Matrix m = MatrixMultiply(MatrixMultiply(origin, MatrixMultiply(scale, rotation)), translation);
    Vector3 t = Vector3Transform(Vector3{position.x, position.y, 0}, MatrixInvert(m));
    return Vector2{t.x, t.y};
}

// ---------------------------------------------------------------- input
bool IsKeyDown(int key) { return key >= 0 && key < KEYS && key_now[key]; }
bool IsKeyUp(int key) { return !IsKeyDown(key); }
bool IsKeyPressed(int key) { return key >= 0 && key < KEYS && key_now[key] && !key_before[key]; }
bool IsKeyReleased(int key) { return key >= 0 && key < KEYS && !key_now[key] && key_before[key]; }
bool IsMouseButtonDown(int b) { return b >= 0 && b < BUTTONS && button_now[b]; }
bool IsMouseButtonPressed(int b) { return b >= 0 && b < BUTTONS && button_now[b] && !button_before[b]; }
bool IsMouseButtonReleased(int b) { return b >= 0 && b < BUTTONS && !button_now[b] && button_before[b]; }
float GetMouseWheelMove(void) { return wheel_now; }
Vector2 GetMousePosition(void) { return mouse_now; }

// Picks the value from random_source if set, then from the queue, then from the game's generator.
// While random_source is set the queue is not used up. The bounds are put in order first, so a
// call with (5, 2) asks for and records 2..5.
int GetRandomValue(int min, int max)
{
    if (min > max) std::swap(min, max);
    int value;
    if (random_source) {
        value = random_source(min, max);
        // A value out of range means the script and the game's draws no longer line up. Stopping
        // here shows the place where that happened, rather than letting the game run on with a
        // number it could not have drawn.
        if (value < min || value > max) {
            std::fprintf(stderr, "raylib double: random source gave %d outside %d..%d\n", value, min, max);
            std::abort();
        }
    } else if (random_next < random_queue.size()) {
        value = random_queue[random_next++];
        if (value < min || value > max) {
            std::fprintf(stderr, "raylib double: queued random %d outside %d..%d\n", value, min, max);
            std::abort();
        }
    } else {
        // The game's own generator, as every real build has it under raylib.
        value = VextormRandomValue(min, max);
    }
    if (recording) randoms.push_back({min, max, value});
    return value;
}

// ---------------------------------------------------------------- textures and drawing
Texture2D LoadTexture(const char *fileName)
{
    Texture2D t{};
    t.id = next_id++;
    t.mipmaps = 1;
    t.format = 7;
    // The name must match the one given to texture_size character for character, directory
    // included. Otherwise the texture is 0 x 0.
    auto it = sizes.find(fileName);
    if (it != sizes.end()) {
        t.width = it->second.first;
        t.height = it->second.second;
    }
    texture_files[t.id] = fileName;
    loaded.push_back(fileName);
    return t;
}
void UnloadTexture(Texture2D texture)
{
    auto it = texture_files.find(texture.id);
    // The name is looked up but not removed, so texture_file still answers afterwards. An id that
    // no file or made image stands behind is listed as "?".
    unloaded.push_back(it == texture_files.end() ? std::string("?") : it->second);
}
void SetTextureWrap(Texture2D, int) {}
// Images: only registered file bytes have pixels (in RGBA), and what GenImageColor
// makes; so the actor atlas is built only when its pictures are registered.
Image LoadImage(const char *) { return Image{}; }
Image GenImageColor(int width, int height, Color color)
{
    if (width <= 0 || height <= 0) return Image{};
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    Color *data = static_cast<Color *>(std::calloc(count + 1, sizeof(Color)));
    for (size_t i = 0; i < count; i++) data[i] = color;
    data_names[data] = generated;
    return Image{data, width, height, 1, UNCOMPRESSED_R8G8B8A8};
}
// Nothing to convert: the images made here hold RGBA pixels from the start.
void ImageFormat(Image *, int) {}
void UnloadImage(Image image)
{
    // Only a buffer found in the table is freed, and its entry goes with it. An empty image, or a
    // second call for the same image, therefore does nothing.
    if (data_names.erase(image.data) != 0) std::free(image.data);
}
Image LoadImageFromMemory(const char *, const unsigned char *fileData, int dataSize)
{
    auto it = memory_images.find(std::string(fileData, fileData + dataSize));
    if (it == memory_images.end()) return Image{};
    const MemoryImage &m = it->second;
    const size_t count = static_cast<size_t>(m.width) * static_cast<size_t>(m.height);
    // The extra element keeps the request above zero bytes, for which calloc may return null, so a
    // picture registered as 0 x 0 gets an address of its own too. Pixels beyond those registered
    // stay transparent black, and surplus ones are ignored.
    Color *data = static_cast<Color *>(std::calloc(count + 1, sizeof(Color)));
    for (size_t i = 0; i < count && i < m.pixels.size(); i++) data[i] = m.pixels[i];
    data_names[data] = m.name;
    return Image{data, m.width, m.height, 1, UNCOMPRESSED_R8G8B8A8};
}
Color *LoadImageColors(Image image)
{
    if (image.data == nullptr || image.width <= 0 || image.height <= 0) return nullptr;
    const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // A separate copy, which the caller releases with UnloadImageColors. It is not in the table,
    // so it does not depend on when the image itself is unloaded.
    Color *colors = static_cast<Color *>(std::malloc(count * sizeof(Color)));
    std::memcpy(colors, image.data, count * sizeof(Color));
    return colors;
}
void UnloadImageColors(Color *colors) { std::free(colors); }
Texture2D LoadTextureFromImage(Image image)
{
    auto named = data_names.find(image.data);
    if (named == data_names.end()) return Texture2D{};
    // A picture from a file becomes a texture under its file name, with the size set by
    // texture_size rather than the image's own, and is listed in loaded. A made image takes the
    // path below and is not listed.
    if (named->second != generated) return LoadTexture(named->second.c_str());
    // A made image (the atlas): a texture of its size that keeps its pixels.
    Texture2D t{};
    t.id = next_id++;
    t.width = image.width;
    t.height = image.height;
    t.mipmaps = 1;
    t.format = image.format;
    const Color *from = static_cast<const Color *>(image.data);
    // The pixels are copied, so the image can be unloaded straight after.
    image_textures[t.id].assign(from, from + static_cast<size_t>(image.width) * image.height);
    texture_files[t.id] = generated;
    return t;
}
Shader GetShaderDefault(void) { return Shader{}; }
Shader LoadShaderCode(const char *, const char *fsCode)
{
    Shader shader{};
    // shader_code keeps the last code that was accepted, as a failure returns before it is
    // replaced.
    if (shader_fails) return shader;
    shader.id = next_id++;
    shader_code = fsCode ? fsCode : "";
    return shader;
}
void UnloadShader(Shader shader) { calls.push_back("UnloadShader " + std::to_string(shader.id)); }
// Each call adds an entry, so asking twice for one name gives two locations. Both lead to the same
// stored values, because these are kept by name.
int GetShaderLocation(Shader, const char *uniformName)
{
    uniform_names.push_back(uniformName);
    return static_cast<int>(uniform_names.size()) - 1;
}
void SetShaderValueV(Shader, int uniformLoc, const void *value, int uniformType, int count)
{
    if (uniformLoc < 0 || uniformLoc >= static_cast<int>(uniform_names.size())) return;
    // Floats per element: 3 elements of UNIFORM_VEC2 are stored as 6 floats. Types other than the
    // three vectors count as one, and the data is read as floats whatever the type.
    const int per = uniformType == UNIFORM_VEC2 ? 2 : uniformType == UNIFORM_VEC3 ? 3 : uniformType == UNIFORM_VEC4 ? 4 : 1;
    const float *from = static_cast<const float *>(value);
    uniform_values[uniform_names[uniformLoc]].assign(from, from + per * count);
}
void BeginShaderMode(Shader shader)
{
    shader_now = shader.id;
    record(D_BEGIN_SHADER);
}
void EndShaderMode(void)
{
    shader_now = 0;
    record(D_END_SHADER);
}
void rlSetBlendMode(int src, int dst, int equation)
{
    blend_src = src;
    blend_dst = dst;
    blend_equation = equation;
}
void SetTextureFilter(Texture2D texture, int filter)
{
    calls.push_back("SetTextureFilter " + std::to_string(texture.id) + " " + std::to_string(filter));
}
RenderTexture2D LoadRenderTexture(int width, int height)
{
    RenderTexture2D r{};
    r.id = next_id++;
    // The render texture and its colour texture get separate ids. Draw calls refer to the colour
    // texture's, which is also what BeginTextureMode records, so drawing into it and drawing from
    // it can be matched.
    r.texture.id = next_id++;
    r.texture.width = width;
    r.texture.height = height;
    calls.push_back("LoadRenderTexture " + std::to_string(width) + "x" + std::to_string(height));
    return r;
}
void UnloadRenderTexture(RenderTexture2D) { calls.push_back("UnloadRenderTexture"); }
void BeginTextureMode(RenderTexture2D target) { record(D_BEGIN_TEXTURE_MODE).texture = target.texture.id; }
void EndTextureMode(void) { record(D_END_TEXTURE_MODE); }

Color Fade(Color color, float alpha)
{
    if (alpha < 0.0f) alpha = 0.0f;
    else if (alpha > 1.0f) alpha = 1.0f;
    // The colour's own alpha is replaced, not scaled, and the result is cut to a whole number: 0.5
    // gives 127.5 and so 127.
    return Color{color.r, color.g, color.b, static_cast<unsigned char>(255.0f * alpha)};
}

void DrawTextureEx(Texture2D texture, Vector2 position, float rotation, float scale, Color tint)
{
    DrawCall &d = record(D_TEXTURE_EX);
    d.texture = texture.id;
    d.pos = position;
    d.rotation = rotation;
    d.scale = scale;
    d.color = tint;
}
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint)
{
    DrawCall &d = record(D_TEXTURE_PRO);
    d.texture = texture.id;
    d.src = source;
    d.dst = dest;
    d.origin = origin;
    d.rotation = rotation;
    d.color = tint;
}
void DrawTextureRec(Texture2D texture, Rectangle source, Vector2 position, Color tint)
{
    DrawCall &d = record(D_TEXTURE_REC);
    d.texture = texture.id;
    d.src = source;
    d.pos = position;
    d.color = tint;
}
void DrawTextureTiled(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, float scale,
                      Color tint)
{
    DrawCall &d = record(D_TEXTURE_TILED);
    d.texture = texture.id;
    d.src = source;
    d.dst = dest;
    d.origin = origin;
    d.rotation = rotation;
    d.scale = scale;
    d.color = tint;
}
// Like the other draw functions, it fills in just the fields it has values for and the rest stay
// zero. For this kind scale reads 0, not 1.
void DrawTextureV(Texture2D texture, Vector2 position, Color tint)
{
    DrawCall &d = record(D_TEXTURE_V);
    d.texture = texture.id;
    d.pos = position;
    d.color = tint;
}
void DrawRectangleGradientV(int posX, int posY, int width, int height, Color color1, Color color2)
{
    DrawCall &d = record(D_RECT_GRADIENT_V);
    d.dst = Rectangle{static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                      static_cast<float>(height)};
    d.color = color1;
    d.color2 = color2;
}
void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    DrawCall &d = record(D_RECT);
    d.dst = Rectangle{static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                      static_cast<float>(height)};
    d.color = color;
}

// ---------------------------------------------------------------- text
Font LoadFont(const char *fileName)
{
    Font f{};
    f.baseSize = 16;
    f.charsCount = 95;
    f.texture.id = next_id++;
    texture_files[f.texture.id] = fileName;
    loaded.push_back(fileName);
    return f;
}
void UnloadFont(Font font)
{
    auto it = texture_files.find(font.texture.id);
    unloaded.push_back(it == texture_files.end() ? std::string("?") : it->second);
}
Font LoadFontFromImage(Image image, Color, int)
{
    auto named = data_names.find(image.data);
    // An image that is not in the table still gives a font, listed under "?", so a failed picture
    // shows up in loaded.
    return LoadFont(named == data_names.end() ? "?" : named->second.c_str());
}
Font GetFontDefault(void)
{
    Font f{};
    f.baseSize = 16;
    return f;
}
Vector2 MeasureTextEx(Font, const char *text, float fontSize, float spacing)
{
    // Bytes are counted, so a character of several bytes in UTF-8 is as wide as that many glyphs.
    // "abc" at size 16 with spacing 2 measures 3 * 16 + 2 * 2 = 52.
    int len = static_cast<int>(std::strlen(text));
    return Vector2{len * fontSize + (len - 1) * spacing, fontSize};
}
void DrawTextEx(Font, const char *text, Vector2 position, float fontSize, float spacing, Color tint)
{
    DrawCall &d = record(D_TEXT_EX);
    // Skipped when recording is off, so that long runs do not copy each string into an entry that
    // is thrown away.
    if (recording) d.text = text;
    d.pos = position;
    d.size = fontSize;
    d.spacing = spacing;
    d.color = tint;
}

// ---------------------------------------------------------------- audio
void InitAudioDevice(void)
{
    audio_ready = !audio_fails;
    calls.push_back("InitAudioDevice");
}
void CloseAudioDevice(void) { audio_ready = false; }
bool IsAudioDeviceReady(void) { return audio_ready; }
Sound LoadSound(const char *fileName)
{
    Sound s{};
    unsigned int id = next_id++;
    s.stream.buffer = reinterpret_cast<rAudioBuffer *>(static_cast<uintptr_t>(id));
    s.sampleCount = 1;
    sound_info[id].file = fileName;
    loaded.push_back(fileName);
    return s;
}
Wave LoadWaveFromMemory(const char *, const unsigned char *fileData, int dataSize)
{
    auto it = memory_waves.find(std::string(fileData, fileData + dataSize));
    if (it == memory_waves.end()) return Wave{};
    const MemoryWave &m = it->second;
    Wave w{};
    // Samples are counted over all channels: 3 frames in stereo are 6 samples. The samples
    // themselves stay silent, since only the name and the format matter here.
    w.sampleCount = static_cast<unsigned int>(m.frames * m.channels);
    w.sampleRate = static_cast<unsigned int>(m.sample_rate);
    w.sampleSize = 16;
    w.channels = static_cast<unsigned int>(m.channels);
    w.data = std::calloc(w.sampleCount + 1, sizeof(short));
    data_names[w.data] = m.name;
    return w;
}
void UnloadWave(Wave wave)
{
    if (data_names.erase(wave.data) != 0) std::free(wave.data);
}
Sound LoadSoundFromWave(Wave wave)
{
    auto named = data_names.find(wave.data);
    // A wave that did not decode gives an empty sound. Playing it is recorded with slot -1, which
    // makes a missing sound visible in the record.
    if (named == data_names.end()) return Sound{};
    return LoadSound(named->second.c_str());
}
void UnloadSound(Sound sound)
{
    auto it = sound_info.find(sound_id(sound));
    unloaded.push_back(it == sound_info.end() ? std::string("?") : it->second.file);
}
void PlaySound(Sound sound)
{
    if (!recording) return;
    auto it = sound_info.find(sound_id(sound));
    if (it == sound_info.end()) {
        sounds.push_back({frames, -1, 1.0f, 1.0f});
        return;
    }
    // Volume and pitch are copied as they stand now, so a later change does not alter what was
    // recorded for this play.
    sounds.push_back({frames, slot_of(it->second.file), it->second.volume, it->second.pitch});
}
void SetSoundVolume(Sound sound, float volume)
{
    auto it = sound_info.find(sound_id(sound));
    // The volume is stored even with recording off, so a sound played after recording is turned
    // back on has the right value.
    if (it != sound_info.end()) it->second.volume = volume;
    if (recording) calls.push_back("SetSoundVolume " + (it == sound_info.end() ? std::string("?") : it->second.file));
}
void SetSoundPitch(Sound sound, float pitch)
{
    auto it = sound_info.find(sound_id(sound));
    if (it != sound_info.end()) it->second.pitch = pitch;
    if (recording) calls.push_back("SetSoundPitch " + (it == sound_info.end() ? std::string("?") : it->second.file));
}

}  // extern "C"
