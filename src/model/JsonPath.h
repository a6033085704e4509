#pragma once

#include <QString>
#include <QStringView>

// Where a value stands in a stored JSON text ("[3].documents[0].id"). Reading a record builds one per
// field, so the text is spelled out only when an error names it. A path refers to its parent, which
// must outlive it: build child paths on the stack of the call that reads the child.
class JsonPath
{
public:
    JsonPath() = default;
    // The text of a path that stands at the top of the reading (a caller-given prefix).
    JsonPath(QString text) // NOLINT: implicit, so a plain text is a path
        : m_text(std::move(text))
    {
    }

    JsonPath key(QStringView key) const { return JsonPath(this, key, -1); }
    JsonPath index(qsizetype index) const { return JsonPath(this, {}, index); }

    QString text() const;

private:
    JsonPath(const JsonPath *parent, QStringView key, qsizetype index)
        : m_parent(parent)
        , m_key(key)
        , m_index(index)
    {
    }

    const JsonPath *m_parent = nullptr;
    QStringView m_key;
    qsizetype m_index = -1;
    QString m_text;
};
