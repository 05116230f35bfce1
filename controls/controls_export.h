// Marks what libControls.so exports.
#pragma once

#define CONTROLS_API __attribute__((visibility("default")))
