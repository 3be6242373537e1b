#pragma once
// Small helpers of the widget tests: texts written in UTF-8, children found by name.

#include <QObject>
#include <QString>

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The child of `parent` named `name`; a missing one ends the test run.
template <class T>
T& child(QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (!child) qFatal("missing child %s", name);
    return *child;
}
