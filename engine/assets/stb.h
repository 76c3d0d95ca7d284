// The stb headers we use, included with their own warnings silenced.
#pragma once

#pragma GCC system_header
#include <stb/stb_image.h>
#include <stb/stb_truetype.h>
