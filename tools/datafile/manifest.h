// The manifest: a text description of a game's data file that datafile_tool turns into bytes.
// The format is documented in README.md beside this file and at the top of datafile_tool.cpp.
#pragma once

#include <string>
#include <string_view>

#include "datafile_writer.h"

namespace datafile {

// Fills `writer` from manifest text. Files the manifest names (compiled_list) are read relative
// to `baseDir`. On failure `error` reads "LINE: message" and the writer is partly filled.
bool ParseManifest(std::string_view text, const std::string& baseDir, DataFileWriter& writer,
                   std::string& error);

// The same for a manifest file; its folder is the base for the files it names.
bool LoadManifest(const std::string& path, DataFileWriter& writer, std::string& error);

bool ReadWholeFile(const std::string& path, std::string& text);

} // namespace datafile
