#pragma once
// The tutorial page's code samples: one program per language tab that fetches an IP-echo service
// through an HTTP proxy at 127.0.0.1 on a port (12023 in the texts as stored). The texts live in
// the App's resource under code_samples/ (app/assets/code_samples/).

#include <QString>
#include <QStringList>

namespace qor::app {

// The tab labels in tab order: "Shell", "Node.js", "Java", "C#", "VB", "PHP", "Python", "Ruby",
// "Perl", "Go".
QStringList codeSampleLabels();

// The port the stored samples name, shown while the user has no proxy of their own.
inline constexpr int kCodeSamplePort = 12023;

// The sample of the tab at `index`, through the proxy port `port`; empty when there is no such tab.
QString codeSample(int index, int port = kCodeSamplePort);

}  // namespace qor::app
