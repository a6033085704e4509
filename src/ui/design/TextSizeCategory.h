#pragma once

// The system text-size category a main window fixes for its content, one per breakpoint.
enum class TextSizeCategory { large, extraLarge, extraExtraLarge };
