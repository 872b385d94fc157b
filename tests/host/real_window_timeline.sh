#!/usr/bin/env bash
# The course's tick timeline in a real X window against the headless driver's, on a
# private Xvfb (about 70 s).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../support/sh/helpers.sh"
require_tools Xvfb
start_private_xvfb
QT_QPA_PLATFORM=xcb "$1"
