#pragma once
// Files that the book's META-INF/encryption.xml lists as encrypted. Their bytes are ciphertext:
// converting them would fill the text with garbage.

#include <set>
#include <string>
#include <string_view>

struct EpubBook;

class EncryptedFiles {
public:
    // Reads the list of book.workFolder; empty when the book has none.
    explicit EncryptedFiles(const EpubBook& book);
    bool Contains(std::u16string_view path) const;
    bool empty() const { return files_.empty(); }

private:
    std::set<std::string> files_;  // as the file system names them
};
