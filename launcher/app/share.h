// What the share menu of the app window opens or copies.
#pragma once

#include "base/cstring.h"

// UTF-8, every byte from 0x7F up as "%XX", then the whole text upper-cased
// (ASCII letters included; blanks stay as they are).
CString EncodeShareText(const CString& text);
// The home site address with ":" and "/" written as "%3A" and "%2F".
CString EncodeAddress(const CString& address);
// The page a share command (32776..32779) opens for a window title; empty for
// any other command.
CString ShareAddress(UINT command, const CString& windowText);
// The text "share with friends" (32780) puts on the clipboard.
CString FriendsShareText(const CString& windowText);
// Where the share services are: TARNVALE_SHARE_SERVER, else the client API
// server (which answers the services' paths with a page showing the query).
CString GetShareServer();
