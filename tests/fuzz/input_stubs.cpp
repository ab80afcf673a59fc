// The raylib input the input layer asks for live: none. The replay fuzzer links the
// layer for its table of keys, and never asks it anything live; and the options
// for the game's version, whose --help never runs here.
#include "platform/sys.h"
#include "raylib.h"

bool IsKeyDown(int) { return false; }
bool IsKeyPressed(int) { return false; }
bool IsMouseButtonDown(int) { return false; }
bool IsMouseButtonPressed(int) { return false; }
float GetMouseWheelMove() { return 0.0f; }
Vector2 GetMousePosition() { return Vector2{0.0f, 0.0f}; }
int GetScreenWidth() { return 1280; }
int GetScreenHeight() { return 960; }
bool stdout_was_closed() { return false; }
