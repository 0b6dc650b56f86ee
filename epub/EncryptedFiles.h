#pragma once
// Files that the book's META-INF/encryption.xml lists as encrypted. Their bytes are ciphertext:
// converting them would fill the text with garbage.

#include <set>
#include <string>
#include <string_view>

class NativePathResolver;
struct EpubBook;

class EncryptedFiles {
public:
    // Reads the list of book.workFolder; empty when the book has none. Letter case is resolved
    // through names.
    EncryptedFiles(const EpubBook& book, NativePathResolver& names);
    bool Contains(std::u16string_view path) const;
    bool empty() const { return files_.empty(); }

private:
    std::set<std::string> files_;  // NativePathKey of each, as the file system names them
};
