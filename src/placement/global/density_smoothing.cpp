#include "placement/global/density_smoothing.h"

#include <fftw3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "netlist/design/design_state.h"
#include "placement/global/density_gradients.h"
#include "placement/global/fft_plans.h"
#include "placement/global/spreading_setup.h"
#include "placement/placement_threads.h"
#include "shell/messages.h"
#include "shell/sparse_lu.h"
#include "shell/cxsparse_library.h"

int blurdensitymap = 0;
int64_t maximumbluriteration = 10;
int statesmoothing = 0;
int64_t statesmoothingfactorlastiteration = 10;
int fftgradientcomputationscheme = 1;

namespace {

constexpr double kPi = 3.141592653589793;
// Blur radii are capped far beyond any grid (an unset radius is INT_MAX): past the grid's size
// every window already spans the whole row with its ends repeated.
constexpr int kMaximumBlurRadius = 1 << 20;

// One 2-D real-to-real transform of a row-major n0 x n1 buffer, in place.
void r2r_2d(std::vector<double>& buf, int n0, int n1, fftw_r2r_kind k0, fftw_r2r_kind k1) {
  if (n0 <= 0 || n1 <= 0 || buf.size() < size_t(n0) * size_t(n1)) return;
  density_r2r_plans().transform(buf.data(), n0, n1, k0, k1);
}

void rows_to_buffer(const std::vector<std::vector<double>>& a, int n1, int n2, std::vector<double>& buf) {
  buf.resize(size_t(n1) * size_t(n2));
  for (int j = 0; j < n1; ++j) std::copy(a[size_t(j)].begin(), a[size_t(j)].begin() + n2, buf.begin() + long(j) * n2);
}

void buffer_to_rows(const std::vector<double>& buf, int n1, int n2, double scale, std::vector<std::vector<double>>& a) {
  for (int j = 0; j < n1; ++j)
    for (int i = 0; i < n2; ++i) a[size_t(j)][size_t(i)] = buf[size_t(j) * size_t(n2) + size_t(i)] * scale;
}

bool rows_fit(const std::vector<std::vector<double>>& a, int n1, int n2) {
  if (n1 <= 0 || n2 <= 0 || a.size() < size_t(n1)) return false;
  for (int j = 0; j < n1; ++j)
    if (a[size_t(j)].size() < size_t(n2)) return false;
  return true;
}

// The +1 cosine sum weights a(0) by 1, FFTW's REDFT01 by 1 and the rest by 2: doubling the
// first entry along an axis makes the transform twice the sum.
void double_first_row(std::vector<double>& buf, int n2) {
  for (int i = 0; i < n2; ++i) buf[size_t(i)] *= 2;
}
void double_first_column(std::vector<double>& buf, int n1, int n2) {
  for (int j = 0; j < n1; ++j) buf[size_t(j) * size_t(n2)] *= 2;
}

}  // namespace

void ddct2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a) {
  if (!rows_fit(a, n1, n2) || (isgn != 1 && isgn != -1)) return;
  std::vector<double> buf;
  rows_to_buffer(a, n1, n2, buf);
  if (isgn == -1) {
    r2r_2d(buf, n1, n2, FFTW_REDFT10, FFTW_REDFT10);  // 2 x the sum per axis
  } else {
    double_first_row(buf, n2);
    double_first_column(buf, n1, n2);
    r2r_2d(buf, n1, n2, FFTW_REDFT01, FFTW_REDFT01);
  }
  buffer_to_rows(buf, n1, n2, 0.25, a);
}

void ddcst2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a) {
  if (!rows_fit(a, n1, n2) || isgn != 1) return;
  // RODFT01 of X(j) = A(j + 1) is twice the sine sum with its last entry doubled: A(n2) = a(0)
  // goes to the end of each row, twice.
  std::vector<double> buf(size_t(n1) * size_t(n2));
  for (int j = 0; j < n1; ++j) {
    const std::vector<double>& row = a[size_t(j)];
    double* out = buf.data() + size_t(j) * size_t(n2);
    for (int i = 0; i + 1 < n2; ++i) out[i] = row[size_t(i) + 1];
    out[n2 - 1] = 2 * row[0];
  }
  double_first_row(buf, n2);
  r2r_2d(buf, n1, n2, FFTW_REDFT01, FFTW_RODFT01);
  buffer_to_rows(buf, n1, n2, 0.25, a);
}

void ddsct2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a) {
  if (!rows_fit(a, n1, n2) || isgn != 1) return;
  std::vector<double> buf(size_t(n1) * size_t(n2));
  for (int j = 0; j < n1; ++j) {
    const std::vector<double>& src = j + 1 < n1 ? a[size_t(j) + 1] : a[0];
    const double scale = j + 1 < n1 ? 1.0 : 2.0;
    for (int i = 0; i < n2; ++i) buf[size_t(j) * size_t(n2) + size_t(i)] = src[size_t(i)] * scale;
  }
  double_first_column(buf, n1, n2);
  r2r_2d(buf, n1, n2, FFTW_RODFT01, FFTW_REDFT01);
  buffer_to_rows(buf, n1, n2, 0.25, a);
}

void custom_poisson_solver_matrix_bvector_construct(int part, cs_dl* T, const std::vector<double>& b, uint64_t X,
                                                    uint64_t Y, double w, double h) {
  const uint64_t L = X + 1, N = L * (Y + 1);
  const double aw = w * w, ah = h * h;
  auto add = [&](uint64_t r, uint64_t c, double v) { cxsparse::entry(T, long(r), long(c), v); };
  switch (part) {
    case 0:
      for (uint64_t j = 0; j <= Y; ++j)
        for (uint64_t i = 0; i <= X; ++i) {
          const bool ex = i == 0 || i == X, ey = j == 0 || j == Y;
          const double v = ex && ey ? 1 / (2 * aw) + 1 / (2 * ah) : ex || ey ? 1 / aw + 1 / ah : 2 / aw + 2 / ah;
          add(i + L * j, i + L * j, v);
        }
      break;
    case 1:
    case 2:
      for (uint64_t j = 0; j <= Y; ++j)
        for (uint64_t i = 0; i < X; ++i) {
          const double v = j == 0 || j == Y ? -1 / (2 * aw) : -1 / aw;
          const uint64_t k = i + L * j;
          if (part == 1)
            add(k, k + 1, v);
          else
            add(k + 1, k, v);
        }
      break;
    case 3:
    case 4:
      for (uint64_t j = 0; j < Y; ++j)
        for (uint64_t i = 0; i <= X; ++i) {
          const double v = i == 0 || i == X ? -1 / (2 * ah) : -1 / ah;
          const uint64_t k = i + L * j;
          if (part == 3)
            add(k, k + L, v);
          else
            add(k + L, k, v);
        }
      break;
    case 6: {
      for (uint64_t k = 0; k < N; ++k) add(N, k, 1);
      double total = 0;
      for (uint64_t k = 0; k < N && k < b.size(); ++k) total += b[k];
      const double s = total / (double(X) * ah / 2);
      for (uint64_t i = 0; i <= X; ++i) add(i + L * Y, N, i == 0 || i == X ? s / 4 : s / 2);
      break;
    }
    default:
      break;
  }
}

void box_pass_rows(const double* source, double* target, uint64_t rowlength, uint64_t rows, int r) {
  if (rowlength == 0 || r < 0) return;
  const double scale = 1.0 / double(2 * r + 1);
  const int64_t L = int64_t(rowlength);
  for (uint64_t j = 0; j < rows; ++j) {
    const double* row = source + j * rowlength;
    double* out = target + j * rowlength;
    auto at = [&](int64_t i) { return row[i < 0 ? 0 : i >= L ? L - 1 : i]; };
    // The window of position -1: r + 1 copies of the first value and the first r values, the
    // ones beyond the row's end repeating its last value.
    double acc = double(r + 1) * row[0];
    const int64_t inside = std::min<int64_t>(r, L);
    for (int64_t i = 0; i < inside; ++i) acc += row[i];
    acc += double(r - inside) * row[L - 1];
    for (int64_t x = 0; x < L; ++x) {
      acc += at(x + r) - at(x - r - 1);
      out[x] = acc * scale;
    }
  }
}

void box_pass_columns(const double* source, double* target, uint64_t rowlength, uint64_t rows, int r) {
  if (rows == 0 || r < 0) return;
  const double scale = 1.0 / double(2 * r + 1);
  const int64_t M = int64_t(rows);
  std::vector<double> acc(rowlength);
  auto row = [&](int64_t j) { return source + uint64_t(j < 0 ? 0 : j >= M ? M - 1 : j) * rowlength; };
  const int64_t inside = std::min<int64_t>(r, M);
  for (uint64_t i = 0; i < rowlength; ++i) acc[i] = double(r + 1) * source[i] + double(r - inside) * row(M - 1)[i];
  for (int64_t j = 0; j < inside; ++j)
    for (uint64_t i = 0; i < rowlength; ++i) acc[i] += row(j)[i];
  // Row by row, so that the pass streams through memory.
  for (int64_t y = 0; y < M; ++y) {
    const double* ahead = row(y + r);
    const double* behind = row(y - r - 1);
    double* out = target + uint64_t(y) * rowlength;
    for (uint64_t i = 0; i < rowlength; ++i) {
      acc[i] += ahead[i] - behind[i];
      out[i] = acc[i] * scale;
    }
  }
}

void boxblur_H(const std::vector<double>& source, std::vector<double>& target, uint64_t l, uint64_t m, int r) {
  if (source.size() < l * m || target.size() < l * m) return;
  box_pass_rows(source.data(), target.data(), l, m, r);
}

void boxblur_T(const std::vector<double>& source, std::vector<double>& target, uint64_t l, uint64_t m, int r) {
  if (source.size() < l * m || target.size() < l * m) return;
  box_pass_columns(source.data(), target.data(), l, m, r);
}

void boxblur(std::vector<double>& map, std::vector<double>& work, uint64_t l, uint64_t m, int r) {
  work = map;
  boxblur_H(work, map, l, m, r);
  boxblur_T(map, work, l, m, r);
}

void three_box_widths(int sigma, int widths[3]) {
  sigma = std::clamp(sigma, 0, kMaximumBlurRadius);
  const int64_t B = 12 * int64_t(sigma) * int64_t(sigma);
  int64_t wl = int64_t(std::floor(std::sqrt(double(B / 3 + 1))));
  if (wl % 2 == 0) --wl;
  const int64_t wu = wl + 2;
  const int64_t m = (B - 3 * wl * wl - 12 * wl - 9) / (-4 * wl - 4);
  for (int i = 0; i < 3; ++i) widths[i] = int(uint64_t(i) < uint64_t(m) ? wl : wu);
}

void three_box_blur(std::vector<double>& map, uint64_t rowlength, uint64_t rows, int sigma) {
  const uint64_t n = rowlength * rows;
  if (n == 0 || map.size() < n) return;
  int widths[3];
  three_box_widths(sigma, widths);
  std::vector<double> scratch(n);
  for (int k = 0; k < 3; ++k) {
    const int r = (widths[k] - 1) / 2;
    box_pass_rows(map.data(), scratch.data(), rowlength, rows, r);
    box_pass_columns(scratch.data(), map.data(), rowlength, rows, r);
  }
}

void renormalise_density(std::vector<double>& map, uint64_t n) {
  n = std::min<uint64_t>(n, map.size());
  double S = 0;
  for (uint64_t k = 0; k < n; ++k) S += map[k] + 1;
  // Supply everywhere and no demand: nothing to scale.
  if (S == 0 || !std::isfinite(S)) return;
  const double f = double(n) / S;
  for (uint64_t k = 0; k < n; ++k) map[k] = (map[k] + 1) * f - 1;
}

namespace {

// Contrast smoothing of n values about their mean; a map without a positive value is left as it
// is (its largest value would be the tiny floor and blow every value up).
void state_smooth_values(double* v, uint64_t n, int K) {
  if (n == 0) return;
  double top = -DBL_MAX, sum = 0;
  for (uint64_t k = 0; k < n; ++k) {
    top = std::max(top, v[k]);
    sum += v[k];
  }
  if (!(top > 0)) return;
  top = std::max(top, 2.2250738585072014e-308);
  const double c = sum / double(n) / top;
  for (uint64_t k = 0; k < n; ++k) {
    const double x = v[k] / top;
    const double y = x >= c ? c + std::pow(x - c, K) : c - std::pow(c - x, K);
    v[k] = top * y;
  }
}

}  // namespace

void state_space_smooth_density_demand_supply(kw2_density_arrays& a, int t, int step) {
  (void)step;
  state_space_smooth_density_demand_supply(a, t, current_smoothing_schedule());
}

void state_space_smooth_density_demand_supply(kw2_density_arrays& a, int t, const kw2_smoothing_schedule& s) {
  const uint64_t bx = a.binsx, by = a.binsy;
  const int K = s.statefactor;
  if (t == 2) {
    if (bx == 0 || by == 0 || a.maprows.size() < by) {
      print_error("ERROR: densityDSFFT does NOT Exist! Cannot State Smooth Density DSFFT!\n");
      return;
    }
    // The mean and the largest value run over the whole map: smooth a flat copy.
    std::vector<double> flat;
    flat.reserve(bx * by);
    for (uint64_t j = 0; j < by; ++j) flat.insert(flat.end(), a.maprows[j].begin(), a.maprows[j].begin() + long(bx));
    state_smooth_values(flat.data(), flat.size(), K);
    for (uint64_t j = 0; j < by; ++j) std::copy(flat.begin() + long(j * bx), flat.begin() + long((j + 1) * bx), a.maprows[j].begin());
    return;
  }
  const uint64_t n = t == 3 ? bx * by : (bx + 1) * (by + 1);
  if (bx == 0 || by == 0 || a.map.size() < n) {
    print_error("ERROR: densityDS does NOT Exist! Cannot State Smooth Density DS!\n");
    return;
  }
  state_smooth_values(a.map.data(), n, K);
}

void adjust_KW2gaussianblurradius(uint64_t u, int step) { adjust_KW2gaussianblurradius(u, core_spreading_frame(step)); }

void adjust_KW2gaussianblurradius(uint64_t u, const spreading_frame& f) {
  if (maximumbluriteration < 0 || uint64_t(maximumbluriteration) < u) {
    kw2state->KW2gaussianblurradius = 0;
    return;
  }
  const double w = f.width / double(kw2state->KW2binsx), h = f.height / double(kw2state->KW2binsy);
  const double x0 = f.width * initialgaussianblurradiuscoremultiplier / w;
  const double y0 = f.height * initialgaussianblurradiuscoremultiplier / h;
  const double fx = std::max(1.0, double(std::llround(kw2state->KW2avgcellwidth / w)));
  const double fy = std::max(1.0, double(std::llround(kw2state->KW2avgcellheight / h)));
  const double m = double(maximumbluriteration);
  const double rx = m > 0 ? (fx - x0) / m * double(u) + x0 : x0, ry = m > 0 ? (fy - y0) / m * double(u) + y0 : y0;
  kw2state->KW2gaussianblurradius = int(std::min(std::llround(rx), std::llround(ry)));
}

void adjust_KW2statesmoothingfactor(uint64_t u) {
  if (maximumbiniteration < 0 || uint64_t(maximumbiniteration) < u) return;
  const double k0 = initialstatesmoothingfactor, last = double(statesmoothingfactorlastiteration);
  const double k = last != 0 ? (1 - k0) / last * double(u) + k0 : k0;
  kw2state->KW2statesmoothingfactor = int(std::max<long long>(1, std::llround(k)));
}

namespace {

bool has_slopes(const kw2_density_arrays& a, uint64_t n) { return a.gx.size() >= n && a.gy.size() >= n; }

void umfpack_detail(long status) {
  if (status == UMFPACK_ERROR_out_of_memory) print_error("ERROR: UMFPACK Reports Out of Memory Error!\n");
}

// Solver 1: the node-grid Poisson system with its auxiliary row and column, solved by UMFPACK.
void poisson_solve(kw2_density_arrays& a, const spreading_frame& f) {
  const uint64_t X = a.binsx, Y = a.binsy, L = X + 1, N = L * (Y + 1);
  if (X == 0 || Y == 0 || a.map.size() < N + 1) return;
  const double w = f.width / double(X), h = f.height / double(Y);
  std::vector<double> rhs(N + 1, 0.0);
  for (uint64_t j = 0; j <= Y; ++j)
    for (uint64_t i = 0; i <= X; ++i) {
      const double weight = (i == 0 || i == X ? 0.5 : 1.0) * (j == 0 || j == Y ? 0.5 : 1.0);
      rhs[i + L * j] = a.map[i + L * j] * weight;
    }
  cs_dl* T = cxsparse::spalloc(long(N + 1), long(N + 1), long(7 * N + L), 1, 1);
  for (int part = 0; part <= 6; ++part) custom_poisson_solver_matrix_bvector_construct(part, T, rhs, X, Y, w, h);
  const long n = long(N + 1), nz = T->nz;
  std::vector<long> Ap(static_cast<size_t>(n) + 1), Ai(static_cast<size_t>(nz));
  std::vector<double> Ax(static_cast<size_t>(nz));
  long status = sparse_lu::dl_triplet_to_col(n, n, nz, T->i, T->p, T->x, Ap.data(), Ai.data(), Ax.data(), nullptr);
  if (status != UMFPACK_OK) {
    print_error("ERROR: UMFPACK Reports Compressed Column Conversion Error!\n");
    if (status == UMFPACK_ERROR_n_nonpositive) print_error("ERROR: n_row <= 0 or n_col <= 0!\n");
    if (status == UMFPACK_ERROR_argument_missing) print_error("ERROR: Ap, Ai, Ti, and/or Tj are missing!\n");
    umfpack_detail(status);
    if (status == UMFPACK_ERROR_invalid_matrix) {
      cxsparse::print(T, 0);
      print_error(
          "ERROR: nz < 0, or if for any k, Ti [k] and/or Tj [k] are not in the range 0 to (n_row - 1) or 0 to "
          "(n_col - 1), respectively!\n");
      print_plain("DEBUG: Amatrix->rows = %d, Amatrix->columns = %d, \n", int(T->m), int(T->n));
    }
    cxsparse::spfree(T);
    return;
  }
  cxsparse::spfree(T);
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  sparse_lu::dl_defaults(control);
  void* symbolic = nullptr;
  void* numeric = nullptr;
  status = sparse_lu::dl_symbolic(n, n, Ap.data(), Ai.data(), Ax.data(), &symbolic, control, info);
  if (status != UMFPACK_OK) {
    print_error("ERROR: UMFPACK Reports Symbolic Factorisation Error!\n");
    umfpack_detail(status);
    sparse_lu::dl_free_symbolic(&symbolic);
    return;
  }
  status = sparse_lu::dl_numeric(Ap.data(), Ai.data(), Ax.data(), symbolic, &numeric, control, info);
  sparse_lu::dl_free_symbolic(&symbolic);
  if (status != UMFPACK_OK) {
    print_error("ERROR: UMFPACK Reports Numeric Factorisation Error!\n");
    if (status == UMFPACK_ERROR_out_of_memory) print_plain("ERROR: UMFPACK Reports Out of Memory Error!\n");
    if (status == UMFPACK_WARNING_singular_matrix) print_error("ERROR: UMFPACK Reports singular matrix!\n");
    sparse_lu::dl_free_numeric(&numeric);
    return;
  }
  std::vector<double> x(static_cast<size_t>(n));
  status = sparse_lu::dl_solve(UMFPACK_A, Ap.data(), Ai.data(), Ax.data(), x.data(), rhs.data(), numeric, control, info);
  sparse_lu::dl_free_numeric(&numeric);
  if (status != UMFPACK_OK) {
    print_error("ERROR: UMFPACK Reports Solver Error!\n");
    if (status == UMFPACK_WARNING_singular_matrix) print_error("ERROR: UMFPACK Reports singular matrix!\n");
    if (status == UMFPACK_ERROR_invalid_system || status == UMFPACK_ERROR_invalid_Numeric_object)
      print_error("ERROR: UMFPACK Reports invalid system!\n");
    if (status == UMFPACK_ERROR_argument_missing) print_error("ERROR: UMFPACK Reports argument_missing!\n");
    umfpack_detail(status);
    return;
  }
  std::copy(x.begin(), x.end(), a.map.begin());
  if (has_slopes(a, N)) central_differences(a.map.data(), L, Y + 1, a.gx.data(), a.gy.data());
}

// Squared wavenumbers per bin of the cosine basis.
void wavenumbers(uint64_t n, std::vector<double>& k2, std::vector<double>& k) {
  k2.resize(n);
  k.resize(n);
  for (uint64_t i = 0; i < n; ++i) {
    k[i] = double(i) * kPi / double(n);
    k2[i] = k[i] * k[i];
  }
}

// Solver 3: the cosine-series Poisson solve on the flat bin map with FFTW.
void spectral_solve_flat(kw2_density_arrays& a) {
  const uint64_t nx = a.binsx, ny = a.binsy, n = nx * ny;
  if (a.map.size() < n || n == 0) return;
  const bool slopes = has_slopes(a, n);
  const bool spectral = slopes && fftgradientcomputationscheme == 1;
  std::vector<double> wx2, wx, wy2, wy;
  wavenumbers(nx, wx2, wx);
  wavenumbers(ny, wy2, wy);
  r2r_2d(a.map, int(ny), int(nx), FFTW_REDFT10, FFTW_REDFT10);
  for (uint64_t r = 0; r < ny; ++r)
    for (uint64_t c = 0; c < nx; ++c) {
      const uint64_t e = r * nx + c;
      if (r == 0 && c == 0) {
        a.map[e] = 0;
        if (spectral) a.gx[e] = a.gy[e] = 0;
        continue;
      }
      a.map[e] /= wx2[c] + wy2[r];
      if (spectral) {
        a.gx[e] = -wx[c] * a.map[e];
        a.gy[e] = -wy[r] * a.map[e];
      }
    }
  const double scale = 1.0 / (4.0 * double(nx) * double(ny));
  auto back = [&](std::vector<double>& v, fftw_r2r_kind ky, fftw_r2r_kind kx) {
    r2r_2d(v, int(ny), int(nx), ky, kx);
    for (uint64_t e = 0; e < n; ++e) v[e] *= scale;
  };
  if (!spectral) {
    back(a.map, FFTW_REDFT01, FFTW_REDFT01);
    if (slopes) central_differences(a.map.data(), nx, ny, a.gx.data(), a.gy.data());
    return;
  }
  // The potential and its two slopes go back independently, each by one serial transform: side
  // by side on the loop threads.
  run_slices(
      3,
      [&](uint64_t k) {
        if (k == 0) {
          back(a.map, FFTW_REDFT01, FFTW_REDFT01);
        } else if (k == 1) {
          // The sine series along x takes its coefficients from column 1 on: rotate each row left.
          for (uint64_t r = 0; r < ny; ++r)
            std::rotate(a.gx.begin() + long(r * nx), a.gx.begin() + long(r * nx) + 1, a.gx.begin() + long((r + 1) * nx));
          back(a.gx, FFTW_REDFT01, FFTW_RODFT01);
        } else {
          // Likewise along y from row 1 on: rotate the rows up.
          std::rotate(a.gy.begin(), a.gy.begin() + long(nx), a.gy.begin() + long(n));
          back(a.gy, FFTW_RODFT01, FFTW_REDFT01);
        }
      },
      n);
}

// Solver 2: the same solve on the row map through the 2-D transform layer.
void spectral_solve_rows(kw2_density_arrays& a) {
  const uint64_t nx = a.binsx, ny = a.binsy;
  if (!rows_fit(a.maprows, int(ny), int(nx))) return;
  const bool slopes = rows_fit(a.gxrows, int(ny), int(nx)) && rows_fit(a.gyrows, int(ny), int(nx));
  const bool spectral = slopes && fftgradientcomputationscheme == 1;
  std::vector<double> wx2, wx, wy2, wy;
  wavenumbers(nx, wx2, wx);
  wavenumbers(ny, wy2, wy);
  ddct2d(int(ny), int(nx), -1, a.maprows);
  const double nn = double(nx) * double(ny);
  for (uint64_t r = 0; r < ny; ++r)
    for (uint64_t c = 0; c < nx; ++c) {
      double& v = a.maprows[r][c];
      v *= r == 0 && c == 0 ? 1 / nn : r == 0 || c == 0 ? 2 / nn : 4 / nn;
      if (r == 0 && c == 0) {
        v = 0;
        if (spectral) a.gxrows[r][c] = a.gyrows[r][c] = 0;
        continue;
      }
      v /= wx2[c] + wy2[r];
      if (spectral) {
        a.gxrows[r][c] = -wx[c] * v;
        a.gyrows[r][c] = -wy[r] * v;
      }
    }
  ddct2d(int(ny), int(nx), 1, a.maprows);
  if (!slopes) return;
  if (spectral) {
    ddcst2d(int(ny), int(nx), 1, a.gxrows);
    ddsct2d(int(ny), int(nx), 1, a.gyrows);
  } else {
    compute_numerical_derivative_FFT(a.maprows, 2, a.gyrows, a.gxrows);
  }
}

// Solver 4: the Gaussian of sigma over a window of ceil(2.57 sigma) bins, reads clamped to the
// grid. The kernel is separable, and so is the clamping: one pass per axis gives the 2-D sum.
void gaussian_blur(std::vector<double>& map, uint64_t l, uint64_t m, int sigma) {
  if (sigma <= 0) return;
  sigma = std::min(sigma, kMaximumBlurRadius);
  const int64_t R = std::min<int64_t>(int64_t(std::ceil(2.57 * double(sigma))), 8 * int64_t(std::max(l, m)));
  std::vector<double> k(size_t(2 * R + 1));
  double ks = 0;
  for (int64_t d = -R; d <= R; ++d) ks += k[size_t(d + R)] = std::exp(-double(d * d) / (2.0 * sigma * sigma));
  for (double& v : k) v /= ks;
  std::vector<double> scratch(l * m);
  for (uint64_t j = 0; j < m; ++j)
    for (uint64_t i = 0; i < l; ++i) {
      double s = 0;
      for (int64_t d = -R; d <= R; ++d) {
        const int64_t c = std::clamp<int64_t>(int64_t(i) + d, 0, int64_t(l) - 1);
        s += k[size_t(d + R)] * map[j * l + uint64_t(c)];
      }
      scratch[j * l + i] = s;
    }
  std::fill(map.begin(), map.begin() + long(l * m), 0.0);
  for (int64_t d = -R; d <= R; ++d)
    for (uint64_t j = 0; j < m; ++j) {
      const int64_t r = std::clamp<int64_t>(int64_t(j) + d, 0, int64_t(m) - 1);
      const double kd = k[size_t(d + R)];
      const double* src = scratch.data() + uint64_t(r) * l;
      double* out = map.data() + j * l;
      for (uint64_t i = 0; i < l; ++i) out[i] += kd * src[i];
    }
}

}  // namespace

void smooth_density_demand_supply(kw2_density_arrays& a, int t, int step) {
  smooth_density_demand_supply(a, t, core_spreading_frame(step), step);
}

void smooth_density_demand_supply(kw2_density_arrays& a, int t, const spreading_frame& f, int step) {
  (void)step;
  smooth_density_demand_supply(a, t, f, current_smoothing_schedule());
}

kw2_smoothing_schedule current_smoothing_schedule() {
  return {kw2state->KW2gaussianblurradius, kw2state->KW2statesmoothingfactor};
}

void smooth_density_demand_supply(kw2_density_arrays& a, int t, const spreading_frame& f,
                                  const kw2_smoothing_schedule& s) {
  const uint64_t l = a.binsx + 1, m = a.binsy + 1;
  switch (t) {
    case 1:
      poisson_solve(a, f);
      break;
    case 2:
      spectral_solve_rows(a);
      break;
    case 3:
      spectral_solve_flat(a);
      break;
    case 4:
    case 5:
      if (a.map.size() < l * m) return;
      if (t == 4)
        gaussian_blur(a.map, l, m, s.blurradius);
      else
        three_box_blur(a.map, l, m, s.blurradius);
      renormalise_density(a.map, l * m);
      if (statesmoothing == 1) state_space_smooth_density_demand_supply(a, t, s);
      if (has_slopes(a, l * m)) central_differences(a.map.data(), l, m, a.gx.data(), a.gy.data());
      break;
    default:
      break;
  }
}
