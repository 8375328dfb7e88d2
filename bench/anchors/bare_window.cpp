// The anchor of start-up and memory: a bare GLFW window with a GL ES 2 context that clears
// once, shows it and exits. It does no more than a window's first frame must. With `quad` it
// also draws one textured quad first, through a shader of its own: what any textured drawing
// costs a software rasteriser (llvmpipe compiles the shader to machine code).
// Usage: bench_bare_window [WIDTH HEIGHT [quad]] (320 x 180 when not given).
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>

namespace {

void DrawOneTexturedQuad() {
  const char* vs =
      "attribute vec2 p; varying vec2 t;"
      "void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
  const char* fs =
      "precision mediump float; varying vec2 t; uniform sampler2D s;"
      "void main() { gl_FragColor = texture2D(s, t); }";
  const GLuint v = glCreateShader(GL_VERTEX_SHADER);
  glShaderSource(v, 1, &vs, nullptr);
  glCompileShader(v);
  const GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(f, 1, &fs, nullptr);
  glCompileShader(f);
  const GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glBindAttribLocation(program, 0, "p");
  glLinkProgram(program);
  glUseProgram(program);
  static unsigned char pixels[64 * 64 * 4];
  for (int i = 0; i < 64 * 64 * 4; ++i) pixels[i] = static_cast<unsigned char>(i);
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  static const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace

int main(int argc, char** argv) {
  const int width = argc >= 3 ? std::atoi(argv[1]) : 320;
  const int height = argc >= 3 ? std::atoi(argv[2]) : 180;
  const bool quad = argc >= 4 && std::strcmp(argv[3], "quad") == 0;
  if (width <= 0 || height <= 0) return 2;
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* w = glfwCreateWindow(width, height, "bare", nullptr, nullptr);
  if (!w) {
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    w = glfwCreateWindow(width, height, "bare", nullptr, nullptr);
  }
  if (!w) return 1;
  glfwMakeContextCurrent(w);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (quad) DrawOneTexturedQuad();
  glFinish();
  glfwSwapBuffers(w);
  glfwDestroyWindow(w);
  glfwTerminate();
  return 0;
}
