// The fixed-function texture stage samples the texture at (s/q, t/q). The
// render device always sends two texture coordinates and never changes the
// texture matrix, so q is 1, but the GL cannot know that: every fragment pays
// for interpolating q and dividing by it. Under a GL that renders on the CPU
// (Mesa's llvmpipe) that is a few per cent of a frame. The programs here
// sample at (s, t) and otherwise compute what the stage does, so the colours
// differ only by the rounding of q's interpolation: one unit at most, in a
// few pixels of a frame.
//
// A program stands in only where the stage is the plain one the game uses:
// GL_TEXTURE_2D on texture unit 0 modulating the colour, no fog, and the
// secondary (specular) colour added where the GL adds it. The game enables
// no other texture unit or target. Anything else, untextured drawing
// included (where there is nothing to save), stays with the fixed-function
// stage. A GL without GLSL, or a program that fails to build, leaves every
// draw to the fixed-function stage.
#define GL_GLEXT_PROTOTYPES
#include "platform/FragmentProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <cstdlib>

bool FixedFunctionFragments = false;
VertexColourPromise VertexColours = VERTEX_COLOURS_ANY;

enum FragmentProgramKind {
  PROGRAM_MODULATE,
  PROGRAM_MODULATE_SPECULAR,
  PROGRAM_MODULATE_GREY,         // the colour's red and blue are its green
  PROGRAM_MODULATE_GREY_OPAQUE,  // and its alpha is 1
  PROGRAM_TEXTURE,               // the colour is white: the texel is the fragment's colour
  PROGRAM_COUNT,
  PROGRAM_NONE = PROGRAM_COUNT
};

static const char* const ProgramSources[PROGRAM_COUNT] = {
    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st) * gl_Color; }\n",

    "uniform sampler2D picture;\n"
    "void main() {\n"
    "  vec4 c = texture2D(picture, gl_TexCoord[0].st) * gl_Color;\n"
    "  gl_FragColor = vec4(c.rgb + gl_SecondaryColor.rgb, c.a);\n"
    "}\n",

    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st) * gl_Color.ggga; }\n",

    "uniform sampler2D picture;\n"
    "void main() {\n"
    "  vec4 t = texture2D(picture, gl_TexCoord[0].st);\n"
    "  gl_FragColor = vec4(t.rgb * gl_Color.g, t.a);\n"
    "}\n",

    "uniform sampler2D picture;\n"
    "void main() { gl_FragColor = texture2D(picture, gl_TexCoord[0].st); }\n",
};

// Programs belong to a GL context: a new context gets its own.
struct FragmentPrograms {
  SDL_GLContext context;          // the context they were built for
  bool glsl;                      // whether that context has GLSL at all
  GLuint program[PROGRAM_COUNT];  // 0 where one could not be built
};
static FragmentPrograms Programs;

// A linked program of the one fragment shader, or 0.
static GLuint BuildProgram(const char* source) {
  GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  if (shader == 0) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLuint program = glCreateProgram();
  if (program != 0) {
    glAttachShader(program, shader);
    glLinkProgram(program);
  }
  glDeleteShader(shader);  // freed with the program
  GLint linked = GL_FALSE;
  if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return program;
  if (program != 0) glDeleteProgram(program);
  return 0;
}

static void BuildPrograms(SDL_GLContext context) {
  Programs.context = context;
  const char* version = (const char*)glGetString(GL_VERSION);
  Programs.glsl = version && std::atoi(version) >= 2;
  for (int i = 0; i < PROGRAM_COUNT; i++) Programs.program[i] = Programs.glsl ? BuildProgram(ProgramSources[i]) : 0;
}

// The program that gives the fixed-function colour as the GL stands.
static FragmentProgramKind ChooseProgram() {
  if (FixedFunctionFragments || !glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_FOG)) return PROGRAM_NONE;
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  if (mode != GL_MODULATE) return PROGRAM_NONE;
  GLint control = GL_SINGLE_COLOR;
  glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &control);
  bool lit = glIsEnabled(GL_LIGHTING);
  bool specular = glIsEnabled(GL_COLOR_SUM) || (lit && control == GL_SEPARATE_SPECULAR_COLOR);
  if (specular) return PROGRAM_MODULATE_SPECULAR;
  // Unlit, the colour is the vertex colours' or else the current colour.
  if (lit) return PROGRAM_MODULATE;
  if (glIsEnabled(GL_COLOR_ARRAY)) {
    static const FragmentProgramKind PROMISED[] = {PROGRAM_MODULATE, PROGRAM_MODULATE_GREY,
                                                   PROGRAM_MODULATE_GREY_OPAQUE};
    return PROMISED[VertexColours];
  }
  GLfloat colour[4] = {0, 0, 0, 0};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  bool white = colour[0] == 1 && colour[1] == 1 && colour[2] == 1 && colour[3] == 1;
  return white ? PROGRAM_TEXTURE : PROGRAM_MODULATE;
}

void UseFragmentProgram() {
  SDL_GLContext context = SDL_GL_GetCurrentContext();
  if (!context) return;
  if (context != Programs.context) BuildPrograms(context);
  if (!Programs.glsl) return;
  FragmentProgramKind kind = ChooseProgram();
  glUseProgram(kind == PROGRAM_NONE ? 0 : Programs.program[kind]);
}

void ForgetFragmentPrograms() {
  // Names mean something only in their own context.
  bool own = Programs.context && Programs.context == SDL_GL_GetCurrentContext();
  for (int i = 0; own && i < PROGRAM_COUNT; i++)
    if (Programs.program[i] != 0) glDeleteProgram(Programs.program[i]);
  Programs = FragmentPrograms{};
}
