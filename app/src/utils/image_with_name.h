#pragma once

#include <QString>
#include <QUrl>

namespace qor::app {

// The App's image asset "images/" + name, for an Image's source (shown at its natural size).
// The assets are drawn as SVG, so "back.png" finds images/back.svg when no PNG of that name exists.
QUrl imageWithName(const QString& name);

// The round flag of a country code ("us"); the peer image for no code or a code without a flag.
QUrl flagImage(const QString& code);

}  // namespace qor::app
