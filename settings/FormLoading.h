// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How much of a form its stored state restores: flPosOnly its own state (such
// as its placement), flFull also the state of its controls.
enum TFormLoading { flPosOnly, flFull };
