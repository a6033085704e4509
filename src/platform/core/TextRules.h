#pragma once

#include <QRegularExpression>
#include <QString>

// Text rules shared by the parsers and matchers.
class TextRules
{
public:
    // White space and line breaks: the Unicode White_Space characters (U+3000 included).
    static bool isWhitespaceOrNewline(char32_t character);
    static QString trimmed(const QString &text);
    static bool isBlank(const QString &text) { return trimmed(text).isEmpty(); }
    // Every run of white space and line breaks collapsed to one space, trimmed at both ends.
    static QString collapsedWhitespace(const QString &text);
    static QString withoutWhitespace(const QString &text);

    // Compares after canonical composition, so a decomposed and a composed spelling are equal.
    static bool equalCanonically(const QString &left, const QString &right);
    // Full-width ASCII forms (（２０２４）, Ａ) and the ideographic space read as their ASCII counterparts.
    static QString widthFolded(const QString &text);
    // What a search box matches: the query inside the text, width-folded and ignoring case.
    static bool searchContains(const QString &text, const QString &foldedQuery);
    // User-perceived characters, not UTF-16 units.
    static int graphemeCount(const QString &text);

    // A pattern compiled with Unicode properties, so \d matches full-width digits and \s U+3000;
    // \p{Han} means the Han script alone, as in ICU.
    static QRegularExpression unicodeRegex(const QString &pattern);

    static bool isCjk(char32_t character);
    // Text recognition puts blanks between Chinese characters; drops blanks that stand between two
    // CJK characters so recognised text reads like a text layer.
    static QString removingBlanksBetweenCjk(const QString &text);
};
