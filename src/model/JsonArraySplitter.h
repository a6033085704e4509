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
};
