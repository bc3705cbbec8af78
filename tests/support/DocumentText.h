// Documents in memory, for the tests that compare what is written with what a grid holds.
#pragma once

#include "CArchive.h"
#include "CCellGrid.h"
#include "CMemoryStream.h"
#include "DocumentFile.h"

#include <string>

inline std::string WriteToString(const CCellGrid& grid)
{
    CMemoryStream stream;
    CArchive ar(&stream, CArchive::store);
    WriteGrid(ar, grid);
    ar.Close();
    return stream.Data();
}

inline void ReadFromString(const std::string& text, CCellGrid& grid)
{
    CMemoryStream stream(text);
    CArchive ar(&stream, CArchive::load);
    ReadGrid(ar, grid);
}
