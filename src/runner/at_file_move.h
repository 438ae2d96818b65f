// Files named with '@' in the working folder move into the folders their names spell: the name
// made of a, b and c.png joined by '@' becomes c.png in the folder a/b (a and a/b are created).
//
// Skipped: hidden names (a leading '.'), read-only files (no write bit), and everything that is not
// a regular file (folders, links, devices). A name is refused, and the file left alone, when the
// path it spells could leave the folder or is not a file name: an empty first or last part, a "."
// or ".." part, or a part that exists as anything but a real folder (a link to elsewhere, a file).
// A move never replaces an existing file.
#pragma once

// Moves the '@' files of `folder` -> the number moved.
int Runner_MoveAtFiles(const char* folder);
