#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Qt's SVG generator escapes the markup characters of a drawn text but writes the control
// characters in it as they are, which XML 1.0 cannot carry even escaped, and writes its title as
// it is, markup and all: an id or a place holding "</title><script>" would put a script into
// the drawing. A writer gives the generator kSvgTitleStandIn as its title and passes what it
// wrote through FinishSvg.
inline constexpr char16_t kSvgTitleStandIn[] = u"@@TITLE@@";

// The generated SVG with the stand-in replaced by the title (its invisible characters as U+FFFD,
// see VisibleText, then escaped) and every character that XML 1.0 cannot carry as U+FFFD. None
// when the generated text has no stand-in title.
std::optional<QByteArray> FinishSvg(const QByteArray& generated, const QString& title);
