#pragma once
// The tutorial page's code samples: one program per language tab that fetches an IP-echo service
// through an HTTP proxy at 127.0.0.1:12023. The texts live in the App's resource under
// code_samples/ (app/assets/code_samples/).

#include <QString>
#include <QStringList>

namespace qor::app {

// The tab labels in tab order: "Shell", "Node.js", "Java", "C#", "VB", "PHP", "Python", "Ruby",
// "Perl", "Go".
QStringList codeSampleLabels();

// The sample of the tab at `index`; empty when there is no such tab.
QString codeSample(int index);

}  // namespace qor::app
