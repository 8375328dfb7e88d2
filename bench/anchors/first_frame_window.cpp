// The anchor of the start-up and memory benchmark: a GLFW window with an OpenGL ES 2
// context that shows one cleared frame, says so, and exits. A window's first frame needs no
// less; it does no more. Usage: bench_first_frame_window WIDTHxHEIGHT [--textured]
//
// --textured is not the anchor but a reference beside it: the frame also draws one blended
// quad from a 1024x1024 texture, the least a program that shows a sprite asks of the GL.
#define GLFW_INCLUDE_ES2
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const char* kVertex =
    "attribute vec2 aPos; varying vec2 vUv;"
    "void main() { vUv = aPos; gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0); }";
const char* kFragment =
    "precision mediump float; uniform sampler2D uTex; varying vec2 vUv;"
    "void main() { gl_FragColor = texture2D(uTex, vUv); }";

void DrawTexturedQuad() {
  GLuint vs = glCreateShader(GL_VERTEX_SHADER), fs = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(vs, 1, &kVertex, nullptr);
  glShaderSource(fs, 1, &kFragment, nullptr);
  glCompileShader(vs);
  glCompileShader(fs);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glBindAttribLocation(p, 0, "aPos");
  glLinkProgram(p);
  glUseProgram(p);
  {
    const std::vector<unsigned char> pixels(1024 * 1024 * 4, 200);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  static const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace

int main(int argc, char** argv) {
  int w = 1280, h = 720;
  if (argc > 1 && std::sscanf(argv[1], "%dx%d", &w, &h) != 2) return 2;
  if (!glfwInit()) return 1;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  GLFWwindow* win = glfwCreateWindow(w, h, "anchor", nullptr, nullptr);
  if (!win) {
    // As the game does where the X server offers ES contexts only through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    win = glfwCreateWindow(w, h, "anchor", nullptr, nullptr);
  }
  if (!win) return 1;
  glfwMakeContextCurrent(win);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (argc > 2 && std::strcmp(argv[2], "--textured") == 0) DrawTexturedQuad();
  glfwSwapBuffers(win);
  std::printf("first frame shown\n");
  std::fflush(stdout);
  glfwDestroyWindow(win);
  glfwTerminate();
  return 0;
}
