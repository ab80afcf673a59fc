// Empty stand-ins for the window and GL side of raylib, which its picture, font
// and sound decoders never reach: the fuzzers link raylib's textures.c, text.c,
// raudio.c and utils.c without core.c, rlgl or a window. A texture "loads" as id
// 1, so a font can be made; nothing is drawn.
#include "raylib.h"
#include "rlgl.h"

// core.c: the window, the clock, random numbers and file names.
void DrawRectangleRec(Rectangle rec, Color color) { (void)rec; (void)color; }
int GetFPS(void) { return 0; }
const char *GetFileExtension(const char *fileName) { (void)fileName; return 0; }
const char *GetFileNameWithoutExt(const char *filePath) { (void)filePath; return ""; }
int GetRandomValue(int min, int max) { (void)max; return min; }
int GetScreenHeight(void) { return 0; }
int GetScreenWidth(void) { return 0; }
bool IsFileExtension(const char *fileName, const char *ext) { (void)fileName; (void)ext; return false; }

// rlgl: GL.
void rlBegin(int mode) { (void)mode; }
void rlColor4ub(unsigned char r, unsigned char g, unsigned char b, unsigned char a) { (void)r; (void)g; (void)b; (void)a; }
void rlDisableFramebuffer(void) {}
void rlDisableTexture(void) {}
void rlEnableFramebuffer(unsigned int id) { (void)id; }
void rlEnableTexture(unsigned int id) { (void)id; }
void rlEnd(void) {}
void rlFramebufferAttach(unsigned int fboId, unsigned int texId, int attachType, int texType)
{
    (void)fboId; (void)texId; (void)attachType; (void)texType;
}
bool rlFramebufferComplete(unsigned int id) { (void)id; return false; }
void rlGenerateMipmaps(Texture2D *texture) { (void)texture; }
void rlGetGlTextureFormats(int format, unsigned int *glInternalFormat, unsigned int *glFormat, unsigned int *glType)
{
    (void)format; *glInternalFormat = *glFormat = *glType = 0;
}
unsigned int rlLoadFramebuffer(int width, int height) { (void)width; (void)height; return 0; }
unsigned int rlLoadTexture(void *data, int width, int height, int format, int mipmapCount)
{
    (void)data; (void)width; (void)height; (void)format; (void)mipmapCount;
    return 1;
}
unsigned int rlLoadTextureCubemap(void *data, int size, int format) { (void)data; (void)size; (void)format; return 0; }
unsigned int rlLoadTextureDepth(int width, int height, bool useRenderBuffer) { (void)width; (void)height; (void)useRenderBuffer; return 0; }
void rlNormal3f(float x, float y, float z) { (void)x; (void)y; (void)z; }
void rlPopMatrix(void) {}
void rlPushMatrix(void) {}
unsigned char *rlReadScreenPixels(int width, int height) { (void)width; (void)height; return 0; }
void *rlReadTexturePixels(Texture2D texture) { (void)texture; return 0; }
void rlRotatef(float angleDeg, float x, float y, float z) { (void)angleDeg; (void)x; (void)y; (void)z; }
void rlTexCoord2f(float x, float y) { (void)x; (void)y; }
void rlTextureParameters(unsigned int id, int param, int value) { (void)id; (void)param; (void)value; }
void rlTranslatef(float x, float y, float z) { (void)x; (void)y; (void)z; }
void rlUnloadFramebuffer(unsigned int id) { (void)id; }
void rlUnloadTexture(unsigned int id) { (void)id; }
void rlUpdateTexture(unsigned int id, int offsetX, int offsetY, int width, int height, int format, const void *data)
{
    (void)id; (void)offsetX; (void)offsetY; (void)width; (void)height; (void)format; (void)data;
}
void rlVertex2f(float x, float y) { (void)x; (void)y; }
