#pragma once

#include "model/PayeeProfile.h"

#include <QString>

class QWidget;

// Temporary stand-ins for two pieces that are being written elsewhere: the
// display name of a person and the avatar view. Call sites go through these
// two functions only, so that each can be replaced by the real thing in one
// place (and this file deleted) once it is on main.
namespace StandIn {
// First and last name, each capitalised word by word, empty parts dropped,
// joined with one space.
[[nodiscard]] QString fullName(const PayeeProfile &profile);

// A person's avatar, `size` points square: the picture held in the profile,
// else the initial (or a person symbol) on a tinted rounded square.
[[nodiscard]] QWidget *memberAvatar(const PayeeProfile &profile, int size, QWidget *parent);
} // namespace StandIn
