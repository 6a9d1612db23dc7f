#pragma once

#include "records/run_record.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tolvera {

// An address kept as a pattern: the text with every occurrence of the name it was
// asked about (the run's site, an audit row's host) replaced by kAddressMark, so
// that the same query of every site and every day is one pattern in the store. None
// when the address already holds the mark: it is then kept as it stands.
inline constexpr char16_t kAddressMark = u'\x01';
std::optional<QString> addressPattern(const QString &address, const QString &name);
QString addressFrom(const QString &pattern, const QString &name);

// One cell of an audit row as it goes into the row's blob: its figure's key and its
// address pattern by their ids in the store. An address that fits no pattern is
// kept as it stands.
struct PackedCell {
    qint64 keyId = 0;
    const FigureValue *value = nullptr;
    std::optional<qint64> patternId;
};

// A cell read back; `patternId` says which pattern its address is, else the value
// holds its address already.
struct UnpackedCell {
    qint64 keyId = 0;
    FigureValue value;
    std::optional<qint64> patternId;
};

// An audit row's cells in a few bytes each: a tag of what the cell has, its text in
// UTF-8, its arrival as milliseconds after the previous cell's (the first after
// `baseMs`, the run's start; nothing when the same), its address pattern, its
// number (nothing where it is the text's value, a whole number as a variable-length
// integer, else the double's bits), its failure by name. A failed figure keeps no
// number, and of a picture only that it came.
QByteArray packCells(const std::vector<PackedCell> &cells, qint64 baseMs);
// None for a blob this program did not write (cut short, or of a later program).
std::optional<std::vector<UnpackedCell>> unpackCells(const QByteArray &blob, qint64 baseMs);

} // namespace tolvera
