/*
 * Gives each origin of a summons' text a fixed string and lists the origins for iteration; a new
 * enumerator needs its own entry in both functions.
 */
#pragma once

#include <QString>

#include <array>

// Where a summons' text came from.
enum class SummonsTextSource { embeddedText, opticalCharacterRecognition };

inline QString rawValue(SummonsTextSource source)
{
    switch (source) {
    case SummonsTextSource::embeddedText:
        return QStringLiteral("embeddedText");
    case SummonsTextSource::opticalCharacterRecognition:
        return QStringLiteral("opticalCharacterRecognition");
    }
    Q_UNREACHABLE();
}

// The argument only picks the overload; its value is not read.
constexpr std::array<SummonsTextSource, 2> allCasesOf(SummonsTextSource)
{
    return {SummonsTextSource::embeddedText, SummonsTextSource::opticalCharacterRecognition};
}
