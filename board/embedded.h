// The board's own page and its script and style, built into the program
// (board/page/, made into embedded.cpp by embed.cmake).
#pragma once

#include <string>

namespace board {

// The file of that name (index.html, board.js, board.css); false for any other.
bool embedded_file(const std::string &name, std::string &body, const char *&type);

}  // namespace board
