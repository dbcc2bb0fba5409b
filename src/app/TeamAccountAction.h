#pragma once

// The two team sheets the sidebar's switcher opens: create a team, or apply
// to one with an invitation code.
enum class TeamAccountAction { create, apply };
