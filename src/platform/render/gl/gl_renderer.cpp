/*
 * Turns a list of quads into pixels with OpenGL ES 2. Init has to succeed before Draw is called:
 * it fixes the attribute numbers, texture units and index pattern that Draw relies on. Draw first
 * passes its list through the occlusion culler, then cuts what is left, in order, into batches
 * that share one blending state, uploading and drawing them one after another. ReadPixels fetches
 * the picture that results. The GL objects belong to the renderer and are released in its
 * destructor.
 */
#include "platform/render/gl/gl_renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

namespace bs::gl {

namespace {

// Pixel positions become clip coordinates from -1 to 1: on a framebuffer 800 wide, x = 200 gives
// 200 / 800 * 2 - 1 = -0.5. Nothing is flipped, as both systems have y growing upwards.
const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
attribute vec2 aText;
uniform vec2 uScreen;
varying vec2 vUv;
varying vec4 vColor;
varying vec2 vText;
void main() {
  vUv = aUv;
  vColor = aColor;
  vText = aText;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Sprites multiply the atlas by their tint; glyphs turn the distance field into coverage
// with a ramp about one screen pixel wide, so text is crisp at any size.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uAtlas;
uniform sampler2D uGlyphs;
varying vec2 vUv;
varying vec4 vColor;
varying vec2 vText;
void main() {
  if (vText.x > 0.5) {
    float d = texture2D(uGlyphs, vUv).a;
    float a = smoothstep(0.5 - vText.y, 0.5 + vText.y, d);
    gl_FragColor = vec4(vColor.rgb, vColor.a * a);
  } else {
    gl_FragColor = texture2D(uAtlas, vUv) * vColor;
  }
}
)";

// On success the caller owns the shader in `out`. On failure the shader is already deleted and
// `out` is left as it was, so the caller has just its earlier shaders to clean up. `error` may be
// null.
bool Compile(GLenum kind, const char* source, GLuint* out, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error)
      *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
               " shader does not compile: " + log;
    glDeleteShader(s);
    return false;
  }
  *out = s;
  return true;
}

// Leaves the new texture bound to whichever unit is active, so the caller selects the unit first.
GLuint Texture(GLenum format, int w, int h, const uint8_t* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Rows are packed without padding. With GL's default alignment of 4, a one-byte glyph row 5
  // pixels wide would be read as 8 bytes and the image would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // ES 2 samples a texture whose sides are not powers of two only with clamping and a filter that
  // uses no mipmaps.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

// A name still at zero was never created, so a renderer whose Init stopped half way releases just
// what it had made.
GlRenderer::~GlRenderer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (atlasTex_) glDeleteTextures(1, &atlasTex_);
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  if (program_) glDeleteProgram(program_);
}

bool GlRenderer::Init(const Atlas& atlas, const Font& font, std::string* error) {
  // The upload reads width * height * 4 bytes from a bare pointer, so the pixel array must match
  // exactly: 24 bytes for a 2 x 3 atlas. Widening to size_t first keeps the product from
  // overflowing int.
  if (atlas.width <= 0 || atlas.rgba.size() != size_t(atlas.width) * atlas.height * 4) {
    if (error) *error = "the sprite atlas is empty";
    return false;
  }
  GLuint vs = 0, fs = 0;
  if (!Compile(GL_VERTEX_SHADER, kVertexShader, &vs, error)) return false;
  if (!Compile(GL_FRAGMENT_SHADER, kFragmentShader, &fs, error)) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  // Bindings take effect at the next link, so they come before it. Draw passes the same four
  // numbers to its attribute calls.
  glBindAttribLocation(program_, 0, "aPos");
  glBindAttribLocation(program_, 1, "aUv");
  glBindAttribLocation(program_, 2, "aColor");
  glBindAttribLocation(program_, 3, "aText");
  glLinkProgram(program_);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    if (error) *error = std::string("shader program does not link: ") + log;
    return false;
  }
  // glUniform1i writes to the program in use, so this has to come first. A sampler holds a texture
  // unit's number, not a texture's name.
  glUseProgram(program_);
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  glUniform1i(glGetUniformLocation(program_, "uAtlas"), 0);
  glUniform1i(glGetUniformLocation(program_, "uGlyphs"), 1);

  glActiveTexture(GL_TEXTURE1);
  // A font that failed to load still gets a texture, so text draws as nothing.
  const uint8_t none = 0;
  fontTex_ = font.atlasWidth > 0
                 ? Texture(GL_ALPHA, font.atlasWidth, font.atlasHeight, font.sdf.data())
                 : Texture(GL_ALPHA, 1, 1, &none);
  glActiveTexture(GL_TEXTURE0);
  atlasTex_ = Texture(GL_RGBA, atlas.width, atlas.height, atlas.rgba.data());

  // The indices are the same for every batch, so they are written once. A full batch has 16384 * 4
  // = 65536 vertices, and its last index, 65535, is the largest that 16 bits hold.
  std::vector<uint16_t> indices(kQuadsPerCall * 6);
  for (size_t q = 0; q < kQuadsPerCall; ++q) {
    const uint16_t b = static_cast<uint16_t>(q * 4);
    // Two triangles sharing the diagonal from corner 0 to corner 2: quad 2 starts at vertex 8 and
    // gives 8, 9, 10 and 8, 10, 11.
    const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2),
                              b, uint16_t(b + 2), uint16_t(b + 3)};
    std::copy(quad, quad + 6, indices.begin() + q * 6);
  }
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &vbo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  culler_ = std::make_unique<OcclusionCuller>(atlas);

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // List order alone decides what lies on top, and a quad shows whichever way its corners wind.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) {
    if (error) *error = "GL error " + std::to_string(err) + " while setting up the renderer";
    return false;
  }
  // A software rasteriser (a browser without a usable GPU) builds its pipeline on the first
  // draw it runs: one faint pixel drawn and finished now has that done at start-up, where it
  // cost the first frames 40-80 ms on the screen. Every frame clears before it draws.
  if (const AtlasRegion* white = atlas.Find("white")) {
    const Vec2 mid{(white->u0 + white->u1) * 0.5f, (white->v0 + white->v1) * 0.5f};
    DrawList warm;
    warm.AddRect({0.f, 0.f, 1.f, 1.f}, mid, mid, {0.f, 0.f, 0.f, 1.f / 255.f});
    Draw(warm, 1, 1);
    glFinish();
  }
  return true;
}

void GlRenderer::Draw(const DrawList& all, int w, int h) {
  // Visible returns either `all` itself or `visible_`, which it refills, so nothing is copied here
  // and the reference holds for the whole call.
  const DrawList& list = culler_ && culling_ ? culler_->Visible(all, w, h, visible_) : all;
  glViewport(0, 0, w, h);
  // Must stay black: the culler folds dark overlays into the quads beneath them and counts on the
  // bare background being black.
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program_);
  glUniform2f(uScreen_, static_cast<float>(w), static_cast<float>(h));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTex_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glEnableVertexAttribArray(3);
  // The pointers are byte offsets into the buffer bound at this moment, so vbo_ must be bound
  // before them. They stay valid when the buffer's storage is replaced below.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));
  // Normalised, so a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, r)));
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, text)));

  lastDrawCalls_ = 0;
  const size_t quads = list.QuadCount();
  lastQuadsDrawn_ = quads;
  lastScreens_ = CoveredPixels(list, w, h) / (static_cast<double>(w) * h);
  // Opaque quads are drawn with blending off: the same colours, and a rasteriser that blends
  // in software skips reading the framebuffer for them.
  const bool known = culler_ && culling_ && culler_->opaque().size() == quads;
  // Mirrors GL's blend switch, so it is touched only when a batch needs the other state.
  bool blending = true;
  glEnable(GL_BLEND);
  for (size_t first = 0; first < quads;) {
    const bool opaque = known && culler_->opaque()[first];
    size_t n = 1;
    // Grows the batch while opacity stays the same: flags 1, 1, 0, 0, 0, 1 make batches of 2, 3
    // and 1 quads. A run of 20000 alike is split into 16384 and 3616.
    while (first + n < quads && n < kQuadsPerCall && (known && culler_->opaque()[first + n]) == opaque)
      ++n;
    // Equal means the switch is wrong for this batch: opaque with blending on, or blended with it
    // off.
    if (opaque == blending) {
      blending = !opaque;
      if (blending) glEnable(GL_BLEND);
      else glDisable(GL_BLEND);
    }
    // Orphaning the buffer each time lets the driver keep the previous one in flight.
    glBufferData(GL_ARRAY_BUFFER, n * 4 * sizeof(Vertex), list.vertices().data() + first * 4,
                 GL_STREAM_DRAW);
    // Null is offset 0 in the bound index buffer. Each batch is uploaded from vertex 0, so the
    // same indices fit it wherever it starts in the list.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT, nullptr);
    ++lastDrawCalls_;
    first += n;
  }
  if (!blending) glEnable(GL_BLEND);
}

// Reads the framebuffer bound at the time and waits for pending drawing to finish.
std::vector<uint8_t> GlRenderer::ReadPixels(int w, int h) const {
  std::vector<uint8_t> rows(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; images are written top row first.
  std::vector<uint8_t> out(rows.size());
  const size_t stride = size_t(w) * 4;
  // With h = 3, output row 0 comes from GL's row 2, and row 2 from row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.data() + size_t(h - 1 - y) * stride, stride, out.data() + size_t(y) * stride);
  return out;
}

}  // namespace bs::gl
