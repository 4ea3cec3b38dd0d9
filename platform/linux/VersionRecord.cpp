// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/VersionRecord.h"

#include <QFile>
#include <cstring>
#include <elf.h>
#include <vector>

namespace {

// Finds the version record stored in a 64-bit ELF file, in the section named VersionSectionName.
// ReadFixedFileInfo reads the file header, then the whole section table, and compares each
// section's name with the help of the section that holds the names. Each read seeks to its own
// offset, so none depends on where the last one ended. ReadAt copies bytes as they stand and fails
// on a short read.
template <typename T> bool ReadAt(QFile& file, quint64 offset, T& value) {
    return file.seek(static_cast<qint64>(offset)) &&
           file.read(reinterpret_cast<char*>(&value), sizeof(T)) == static_cast<qint64>(sizeof(T));
}

// The entry size must match Elf64_Shdr for the table to be read as an array of it. The last test
// keeps sections[e_shstrndx] within the table and rules out an empty one.
bool ReadHeader(QFile& file, Elf64_Ehdr& header) {
    return ReadAt(file, 0, header) && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_shentsize == sizeof(Elf64_Shdr) &&
           header.e_shstrndx < header.e_shnum;
}

bool ReadSections(QFile& file, const Elf64_Ehdr& header, std::vector<Elf64_Shdr>& sections) {
    sections.resize(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (!ReadAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), sections[i]))
            return false;
    return true;
}

bool NameIs(QFile& file, const Elf64_Shdr& names, const Elf64_Shdr& section, const char* wanted) {
    // The closing zero is compared too, so a longer name that merely begins with the wanted one
    // does not match.
    const std::size_t length = std::strlen(wanted) + 1;
    if (section.sh_name + length > names.sh_size ||
        !file.seek(static_cast<qint64>(names.sh_offset) + static_cast<qint64>(section.sh_name)))
        return false;
    const QByteArray name = file.read(static_cast<qint64>(length));
    return name.size() == static_cast<qsizetype>(length) &&
           std::memcmp(name.constData(), wanted, length) == 0;
}

} // namespace

bool ReadFixedFileInfo(const QString& FileName, TFixedFileInfo& Info) {
    QFile file(FileName);
    Elf64_Ehdr header{};
    std::vector<Elf64_Shdr> sections;
    if (!file.open(QIODevice::ReadOnly) || !ReadHeader(file, header) ||
        !ReadSections(file, header, sections))
        return false;
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    for (const Elf64_Shdr& section : sections) {
        // A SHT_NOBITS section occupies no bytes in the file, so there is nothing to read at its
        // offset.
        if (section.sh_type == SHT_NOBITS || !NameIs(file, names, section, VersionSectionName))
            continue;
        TFixedFileInfo found;
        // The first section of that name decides: a wrong size ends the search. Info is assigned
        // only after a full read, so a failure leaves it unchanged.
        if (section.sh_size != sizeof(TFixedFileInfo) || !ReadAt(file, section.sh_offset, found))
            return false;
        Info = found;
        return true;
    }
    return false;
}
