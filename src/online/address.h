#pragma once

#include <QString>
#include <QUrl>

// Turns an address as the settings or an update list give it into a URL. Only what an address may
// not hold (blanks, CJK, a lone "%") is percent-encoded; an escape that is already there, such as
// %20, stays as it is instead of becoming %2520. Only http and https with a host are accepted;
// anything else gives an invalid URL and, in error, a text for the person.
QUrl AddressToUrl(const QString& address, QString* error);
