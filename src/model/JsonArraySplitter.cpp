#include "JsonArraySplitter.h"

#include <QtConcurrent/QtConcurrentMap>

#include <cstring>

namespace {

// Smaller texts are scanned in one part.
constexpr size_t bytesPerPart = 1 << 20;

enum class Mark : char { arrayOpen, arrayClose, elementOpen, elementClose, comma, unusual };

struct Part {
    const char *begin = nullptr;
    const char *end = nullptr;
    long long depthChange = 0;
    bool endsInString = false;
    long long startDepth = 0;
    std::vector<std::pair<const char *, Mark>> marks {};
};

// Calls `structural(position)` for each bracket and comma outside strings and `other(position)` for
// every other byte outside strings that is not a blank, an opening quote included. Returns whether
// the part ends inside a string.
template<typename Structural, typename Other>
bool scan(const char *position, const char *end, Structural structural, Other other)
{
    for (; position < end; ++position) {
        switch (*position) {
        case '{':
        case '[':
        case '}':
        case ']':
        case ',':
            structural(position);
            break;
        case ' ':
            // Indentation comes in runs: passed over eight blanks at a time.
            while (end - position > 8 && std::memcmp(position + 1, "        ", 8) == 0)
                position += 8;
            break;
        case '\n':
        case '\r':
        case '\t':
            break;
        case '"': {
            other(position);
            // The closing quote is the first one not escaped by an odd run of backslashes.
            const char *quote = position;
            for (;;) {
                quote = static_cast<const char *>(std::memchr(quote + 1, '"', size_t(end - quote - 1)));
                if (!quote)
                    return true;
                const char *backslashes = quote;
                while (backslashes > position + 1 && backslashes[-1] == '\\')
                    --backslashes;
                if ((quote - backslashes) % 2 == 0)
                    break;
            }
            position = quote;
            break;
        }
        default:
            other(position);
        }
    }
    return false;
}

void measure(Part &part)
{
    long long depth = 0;
    part.endsInString = scan(
        part.begin, part.end,
        [&depth](const char *position) {
            if (*position == '{' || *position == '[')
                ++depth;
            else if (*position == '}' || *position == ']')
                --depth;
        },
        [](const char *) {});
    part.depthChange = depth;
}

// What happens at the two outer levels: the array itself, its elements' edges, the commas between.
void markOuterLevels(Part &part)
{
    long long depth = part.startDepth;
    scan(
        part.begin, part.end,
        [&part, &depth](const char *position) {
            const char byte = *position;
            if (byte == ',') {
                if (depth == 1)
                    part.marks.emplace_back(position, Mark::comma);
                else if (depth < 1)
                    part.marks.emplace_back(position, Mark::unusual);
                return;
            }
            if (byte == '{' || byte == '[') {
                if (depth == 0)
                    part.marks.emplace_back(position, byte == '[' ? Mark::arrayOpen : Mark::unusual);
                else if (depth == 1)
                    part.marks.emplace_back(position, Mark::elementOpen);
                ++depth;
                return;
            }
            --depth;
            if (depth == 1)
                part.marks.emplace_back(position, Mark::elementClose);
            else if (depth == 0)
                part.marks.emplace_back(position, byte == ']' ? Mark::arrayClose : Mark::unusual);
            else if (depth < 0)
                part.marks.emplace_back(position, Mark::unusual);
        },
        [&part, &depth](const char *position) {
            // A scalar element, or anything else outside the elements.
            if (depth <= 1)
                part.marks.emplace_back(position, Mark::unusual);
        });
}

bool matches(char open, char close)
{
    return (open == '{' && close == '}') || (open == '[' && close == ']');
}

} // namespace

std::optional<std::vector<std::string_view>> JsonArraySplitter::elements(std::string_view text)
{
    JsonArraySplitter splitter;
    std::optional<Piece> whole = splitter.feed(text, true);
    if (!whole)
        return std::nullopt;
    return std::move(whole->elements);
}

std::optional<JsonArraySplitter::Piece> JsonArraySplitter::feed(std::string_view text, bool last)
{
    const char *const start = text.data();
    const char *const end = start + text.size();
    std::vector<Part> parts;
    const char *begin = start;
    while (begin < end) {
        const char *cut = end;
        if (size_t(end - begin) > bytesPerPart) {
            const auto *feed = static_cast<const char *>(
                std::memchr(begin + bytesPerPart, '\n', size_t(end - begin) - bytesPerPart));
            cut = feed ? feed + 1 : end;
        }
        parts.push_back({.begin = begin, .end = cut});
        begin = cut;
    }
    // One part is scanned here: handing it to another thread would cost more than it saves.
    const auto onEach = [&parts](void (*scanPart)(Part &)) {
        if (parts.size() == 1)
            scanPart(parts.front());
        else
            QtConcurrent::blockingMap(parts, scanPart);
    };
    onEach(measure);
    // Between elements the text is at the array's own level, or outside it before "[" and after "]".
    long long depth = m_expecting == Expecting::array || m_expecting == Expecting::nothing ? 0 : 1;
    for (Part &part : parts) {
        // A part ending inside a string had a raw line feed in it: not valid JSON.
        if (part.endsInString)
            return std::nullopt;
        part.startDepth = depth;
        depth += part.depthChange;
    }
    onEach(markOuterLevels);

    Piece piece;
    Expecting expectingAtConsumed = m_expecting;
    const char *elementStart = nullptr;
    for (const Part &part : parts) {
        for (const auto &[position, mark] : part.marks) {
            switch (mark) {
            case Mark::arrayOpen:
                if (m_expecting != Expecting::array)
                    return std::nullopt;
                m_expecting = Expecting::firstElementOrEnd;
                break;
            case Mark::elementOpen:
                if (m_expecting != Expecting::firstElementOrEnd && m_expecting != Expecting::element)
                    return std::nullopt;
                elementStart = position;
                m_expecting = Expecting::elementClose;
                break;
            case Mark::elementClose:
                if (m_expecting != Expecting::elementClose || !matches(*elementStart, *position))
                    return std::nullopt;
                piece.elements.emplace_back(elementStart, size_t(position + 1 - elementStart));
                m_expecting = Expecting::commaOrEnd;
                break;
            case Mark::comma:
                if (m_expecting != Expecting::commaOrEnd)
                    return std::nullopt;
                m_expecting = Expecting::element;
                break;
            case Mark::arrayClose:
                if (m_expecting != Expecting::firstElementOrEnd && m_expecting != Expecting::commaOrEnd)
                    return std::nullopt;
                m_expecting = Expecting::nothing;
                break;
            case Mark::unusual:
                return std::nullopt;
            }
            // An element still open is read again, whole, with the next piece.
            if (m_expecting != Expecting::elementClose) {
                piece.consumed = size_t(position + 1 - start);
                expectingAtConsumed = m_expecting;
            }
        }
    }
    if (last && m_expecting != Expecting::nothing)
        return std::nullopt;
    m_expecting = expectingAtConsumed;
    return piece;
}
