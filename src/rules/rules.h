// Scoring and round rules: points, clock, news ticker, round end and the record file.
#pragma once

#include <cstdio>

#include "raylib.h"

// scoring.cpp
void score_hit(int weapon, int index);
void check_score();

// clock.cpp
void check_time();

// ticker.cpp
void set_bulletin(int message, Color color, int ticks);
void check_bulletin();
void draw_bulletin();

// round_end.cpp
void end_game();
int get_initial();

// high_score_file.cpp
void write_high_score();
int read_high_score();
void write_32bit_int(FILE *file, int value);
int read_32bit_value(FILE *file);
void encode_high_score(unsigned char (&bytes)[7]);          // hi_score.initials and score as the file holds them
void parse_high_score(const unsigned char *bytes, int count);  // the record from a file's first count (0..7) bytes
