#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class JsonTree;

// One value in a parsed JsonTree; valid as long as the tree is.
class JsonValue
{
public:
    bool isNull() const;
    bool isBool() const;
    bool isString() const;
    // An integer literal, or a number with a fraction or exponent.
    bool isNumber() const;
    bool isArray() const;
    bool isObject() const;

    bool toBool() const;
    QString toString() const;
    // The exact value of an integer literal, or a number with no fraction inside the 64-bit range.
    std::optional<qint64> toInteger() const;
    double toDouble() const;

    // The member under `key`, or nothing; the first when a key repeats.
    std::optional<JsonValue> member(QStringView key) const;
    qsizetype size() const;

    // Walks an array's elements in order: `for (JsonValue element : value.elements())`.
    class Iterator
    {
    public:
        JsonValue operator*() const { return JsonValue(m_tree, m_index); }
        Iterator &operator++();
        bool operator!=(const Iterator &other) const { return m_index != other.m_index; }

    private:
        friend class JsonValue;
        Iterator(const JsonTree *tree, quint32 index)
            : m_tree(tree)
            , m_index(index)
        {
        }
        const JsonTree *m_tree;
        quint32 m_index;
    };
    struct Range {
        Iterator first;
        Iterator last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };
    Range elements() const;

private:
    friend class JsonTree;
    // The UTF-16 text of a string written with escapes; nothing for a malformed escape. A \uXXXX escape
    // gives its unit as written, so a lone surrogate survives.
    static std::optional<QString> unescaped(const char *text, quint32 length);

    JsonValue(const JsonTree *tree, quint32 index)
        : m_tree(tree)
        , m_index(index)
    {
    }

    const JsonTree *m_tree;
    quint32 m_index;
};
