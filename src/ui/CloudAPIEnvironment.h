#pragma once

#include <memory>

class CloudAPI;
class QWidget;

// The backend client of the open workspace, reachable from every widget
// inside the workspace window without being passed along: the window installs
// it on itself, and a screen that fetches files or calls the backend for a
// single action finds it by walking up its parents. Absent in guest mode and
// outside the workspace window.
namespace CloudAPIEnvironment {
// Makes `client` the one for `scope` and everything inside it; none removes it.
void install(QWidget *scope, std::shared_ptr<CloudAPI> client);
// The client installed on `widget` or its nearest ancestor that has one.
[[nodiscard]] std::shared_ptr<CloudAPI> find(const QWidget *widget);
} // namespace CloudAPIEnvironment
