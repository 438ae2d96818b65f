// Reading CSV files into data-structure grids (load_csv). Main thread only.
//
// Rows end at CR, LF or CR LF outside double quotes, and a last row without an ending counts; a
// quoted field may hold commas and line breaks, and "" inside quotes stands for one quote.
#pragma once

#include <cstdint>

class CDS_Grid;

// Loads the file (from the save area when it is there, else by the normal read resolution) into a
// new grid of (commas outside quotes in the first row + 1) columns x rows, every field a string.
// Returns the grid id, or -1 when the file is missing or the grid cannot be made.
int32_t LoadCSV(const char* fileName);

// The number of rows of the text.
int32_t CSV_CountRows(const char* text);
// Cuts the text into rows in place (each row's ending becomes a terminator) and stores up to
// `capacity` row starts; returns the number of rows stored.
int32_t CSV_SplitRows(char* text, char** rows, int32_t capacity);

// Stores the text as a new string value in the cell; ignored for a null grid or text or a
// position outside the grid.
void Grid_SetCellString(CDS_Grid* grid, int32_t column, int32_t row, const char* text);
