#pragma once

#include <optional>
#include <string_view>
#include <vector>

// Finds where each element of a top-level JSON array lies, on all cores at once, so the elements can
// be parsed apart. A raw line feed is never inside a JSON string, so the text is cut after line feeds
// and each part is scanned knowing it starts outside any string. Only the plain shape is claimed:
// blanks, "[", objects or arrays separated by single commas, "]", blanks. For anything else it gives
// nothing and the caller walks the text itself. What lies inside an element is not checked here.
class JsonArraySplitter
{
public:
    static std::optional<std::vector<std::string_view>> elements(std::string_view text);

    // The elements whole in one piece of the text, and how much of the piece the next one need not
    // hold again: the bytes from `consumed` on start the next piece.
    struct Piece {
        std::vector<std::string_view> elements {};
        size_t consumed = 0;
    };
    // Takes the text a piece at a time, each starting where the last one's `consumed` ended and, but
    // for the last piece, ending just after a line feed. Nothing as soon as the text is not in the
    // plain shape.
    std::optional<Piece> feed(std::string_view text, bool last);

private:
    enum class Expecting { array, firstElementOrEnd, elementClose, commaOrEnd, element, nothing };
    Expecting m_expecting = Expecting::array;
};
