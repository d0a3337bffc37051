#pragma once
// OpenGL 3.3 core entry points. The system's libGL exports them all, so the game links
// them directly instead of loading each by name.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
