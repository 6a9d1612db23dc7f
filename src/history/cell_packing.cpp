/*
 * Packs an audit row's figure values into a compact byte blob and reads them back. Each cell is
 * written as its key id, then a varint tag of flag bits, then only the fields those flags
 * announce, in a fixed order. unpackCells reads them in the same order. Arrivals are stored as
 * zigzag deltas from the previous written arrival, starting at baseMs. Addresses become patterns
 * with the asked-about name replaced by a mark.
 */
#include "history/cell_packing.h"

#include "fetch/failure.h"
#include "linkaudit/audit_numbers.h"

#include <cmath>
#include <cstring>

namespace tolvera {

namespace {

// What a cell holds, as the bits of its tag. Values common to most cells fit in
// the tag's first byte.
constexpr quint64 kHasText = 1 << 0;
constexpr quint64 kText = 1 << 1;        // a non-empty text follows
constexpr quint64 kArrived = 1 << 2;     // an arrival follows
constexpr quint64 kSameArrival = 1 << 3; // arrived with the cell before
constexpr quint64 kPattern = 1 << 4;
constexpr quint64 kWholeNumber = 1 << 5;
constexpr quint64 kTextsNumber = 1 << 6; // the number is the text's value: none follows
constexpr quint64 kFailed = 1 << 7;
constexpr quint64 kAddress = 1 << 8; // an address as it stands
constexpr quint64 kDouble = 1 << 9;
constexpr quint64 kNoWeight = 1 << 10;
constexpr quint64 kPicture = 1 << 11;
constexpr quint64 kKnownBits = (1 << 12) - 1;

// Numbers beyond this are not all whole in a double: kept as the double's bits.
constexpr double kWholeLimit = 9007199254740992.0; // 2^53

// Seven bits go into each byte, low bits first, with the high bit set on every byte but the last:
// 300 gives 0xAC 0x02.
void putVarint(QByteArray &out, quint64 value) {
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// Interleaves the signs so that small magnitudes stay small: 0 → 0, -1 → 1, 1 → 2, -2 → 3.
quint64 zigzag(qint64 value) {
    return (quint64(value) << 1) ^ quint64(value >> 63);
}

qint64 unzigzag(quint64 value) {
    return qint64(value >> 1) ^ -qint64(value & 1);
}

void putText(QByteArray &out, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    putVarint(out, quint64(bytes.size()));
    out.append(bytes);
}

class Reader {
public:
    explicit Reader(const QByteArray &blob)
        : at_(blob.constData())
        , end_(blob.constData() + blob.size()) {}

    bool atEnd() const { return at_ == end_; }
    bool ok() const { return ok_; }

    // At most ten bytes are read (shifts 0 to 63); a blob that ends mid-number or runs longer
    // marks the reader failed and yields 0.
    quint64 varint() {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ == end_)
                break;
            const auto byte = static_cast<unsigned char>(*at_++);
            value |= quint64(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        ok_ = false;
        return 0;
    }

    QString text() {
        const quint64 size = varint();
        // A length past the remaining bytes marks the reader failed instead of reading beyond the
        // blob.
        if (!ok_ || size > quint64(end_ - at_)) {
            ok_ = false;
            return {};
        }
        const QString text = QString::fromUtf8(at_, qsizetype(size));
        at_ += size;
        return text;
    }

    double real() {
        if (end_ - at_ < 8) {
            ok_ = false;
            return 0;
        }
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(static_cast<unsigned char>(at_[i])) << (8 * i);
        at_ += 8;
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const char *at_;
    const char *end_;
    bool ok_ = true;
};

// The double's bits go out least significant byte first, the order Reader::real reassembles, so
// the blob does not depend on the machine's byte order.
void putReal(QByteArray &out, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof value);
    for (int i = 0; i < 8; ++i)
        out.append(char(bits >> (8 * i) & 0xff));
}

// Negative zero is excluded because a qint64 zigzag would bring it back as plain 0; 2^53 itself
// fails the strict bound and is kept as bits.
bool whole(double value) {
    return std::isfinite(value) && std::trunc(value) == value && std::abs(value) < kWholeLimit &&
           !(value == 0 && std::signbit(value));
}

} // namespace

std::optional<QString> addressPattern(const QString &address, const QString &name) {
    // An address that already holds the mark could not be told apart from a pattern when read
    // back.
    if (address.contains(QChar(kAddressMark)))
        return std::nullopt;
    if (name.isEmpty())
        return address;
    QString pattern = address;
    pattern.replace(name, QString(QChar(kAddressMark)));
    return pattern;
}

QString addressFrom(const QString &pattern, const QString &name) {
    QString address = pattern;
    return address.replace(QChar(kAddressMark), name);
}

QByteArray packCells(const std::vector<PackedCell> &cells, qint64 baseMs) {
    QByteArray out;
    qint64 previous = baseMs;
    for (const PackedCell &cell : cells) {
        const FigureValue &value = *cell.value;
        const bool failed = value.failure.failed();
        const bool hasNumber = !failed && value.number.has_value();
        const double number = hasNumber ? *value.number : 0.0;
        quint64 tag = 0;
        tag |= value.hasText ? kHasText : 0;
        tag |= value.text.isEmpty() ? 0 : kText;
        const qint64 arrived = value.arrived.isValid() ? value.arrived.toMSecsSinceEpoch() : 0;
        // An arrival equal to the previous written one sets kSameArrival and writes nothing;
        // previous moves only when a delta is written.
        if (value.arrived.isValid())
            tag |= arrived == previous ? kSameArrival : kArrived;
        // A pattern id wins over the address; an empty address with no pattern sets neither bit.
        tag |= cell.patternId ? kPattern : (value.address.isEmpty() ? 0 : kAddress);
        if (hasNumber) {
            const std::optional<double> textsNumber = decimalNumber(value.text);
            // The text's parsed value must match the number bit for bit so that unpacking can
            // rebuild the number from the text.
            tag |= textsNumber && std::memcmp(&*textsNumber, &number, sizeof number) == 0
                       ? kTextsNumber
                       : (whole(number) ? kWholeNumber : kDouble);
        }
        tag |= failed ? kFailed : 0;
        tag |= value.noWeight != 0 ? kNoWeight : 0;
        tag |= value.picture ? kPicture : 0;
        // Fields follow in the order unpackCells reads them back: text, arrival, pattern or
        // address, number, failure, no-weight.
        putVarint(out, quint64(cell.keyId));
        putVarint(out, tag);
        if (tag & kText)
            putText(out, value.text);
        if (tag & kArrived) {
            putVarint(out, zigzag(arrived - previous));
            previous = arrived;
        }
        if (tag & kPattern)
            putVarint(out, quint64(*cell.patternId));
        else if (tag & kAddress)
            putText(out, value.address);
        if (tag & kWholeNumber)
            putVarint(out, zigzag(qint64(number)));
        else if (tag & kDouble)
            putReal(out, number);
        if (tag & kFailed) {
            putText(out, QString::fromLatin1(failureName(value.failure.kind)));
            putVarint(out, zigzag(qint64(value.failure.status)));
            putText(out, value.failure.detail);
        }
        if (tag & kNoWeight)
            putVarint(out, value.noWeight);
    }
    return out;
}

std::optional<std::vector<UnpackedCell>> unpackCells(const QByteArray &blob, qint64 baseMs) {
    std::vector<UnpackedCell> cells;
    Reader in(blob);
    qint64 previous = baseMs;
    while (!in.atEnd() && in.ok()) {
        UnpackedCell cell;
        cell.keyId = qint64(in.varint());
        const quint64 tag = in.varint();
        // A tag bit outside kKnownBits means a layout this code cannot read, so the whole blob is
        // refused.
        if (!in.ok() || (tag & ~kKnownBits) != 0)
            return std::nullopt;
        FigureValue &value = cell.value;
        value.hasText = (tag & kHasText) != 0;
        if (tag & kText)
            value.text = in.text();
        if (tag & kArrived)
            previous += unzigzag(in.varint());
        if (tag & (kArrived | kSameArrival))
            value.arrived = QDateTime::fromMSecsSinceEpoch(previous, Qt::UTC);
        if (tag & kPattern)
            cell.patternId = qint64(in.varint());
        else if (tag & kAddress)
            value.address = in.text();
        if (tag & kTextsNumber)
            value.number = decimalNumber(value.text);
        else if (tag & kWholeNumber)
            value.number = double(unzigzag(in.varint()));
        else if (tag & kDouble)
            value.number = in.real();
        if (tag & kFailed) {
            const QString name = in.text();
            const long status = long(unzigzag(in.varint()));
            value.failure = Failure(failureNamed(name), status, in.text());
        }
        if (tag & kNoWeight)
            value.noWeight = unsigned(in.varint());
        // Only the fact of a picture is kept, so it comes back as a default Picture.
        if (tag & kPicture)
            value.picture = Picture();
        cells.push_back(std::move(cell));
    }
    // A read that failed mid-cell ends the loop with ok() false, and the cells read so far are
    // dropped.
    if (!in.ok())
        return std::nullopt;
    return cells;
}

} // namespace tolvera
