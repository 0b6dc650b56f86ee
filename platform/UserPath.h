#pragma once
// Paths as a user types them on a command line (native: UTF-8 bytes, '/' between folders; on
// Windows UTF-8 too, with '\' or '/'), and the books a folder holds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The path made absolute against the current folder before anything in it is resolved, so that
// "../Novel.epub" names the book beside the current folder. The folder part is taken as the
// system takes it when a program opens the path: a ".." after a symbolic link to a folder climbs
// out of the link's target. Only where that folder does not exist are "." and ".." left for the
// core to resolve in the text.
std::string AbsoluteUserPath(std::string_view path);

// name below folder, with the system's separator; name alone when folder is empty.
std::string JoinUserPath(const std::string& folder, const std::string& name);

// The folder part of path (before its last separator); empty when it has none.
std::string FolderOfUserPath(const std::string& path);

// True when path names a folder (a symbolic link to one included).
bool IsFolderPath(const std::string& path);

// The files below folder whose names end in ".epub" in any letter case, as paths relative to
// folder (joined with the system's separator), sorted. Symbolic links are followed only where they lead to something
// inside folder; each folder and each book is taken once, however many links lead to it, so a loop of links ends. Names
// of other files cost nothing but their listing.
std::vector<std::string> FindBooksInFolder(const std::string& folder);

// Makes the folder and every missing folder above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// True when the file at path exists and was last changed after the file at than.
bool IsFileNewerThan(const std::string& path, const std::string& than);
