#pragma once

#include <QCoreApplication>

// One value of type T kept for the application's life under the type `Tag`
// (each cache names its own), on the heap and set back to T() as the
// application ends: pictures it holds go while the application that made
// them is still there, never in the static destructors after it.
template <typename Tag, typename T> T &keptForApplication()
{
    static T *kept = [] {
        qAddPostRoutine([] { keptForApplication<Tag, T>() = T(); });
        return new T;
    }();
    return *kept;
}
