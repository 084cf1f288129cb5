// The matrix work done many times a frame: per object, per animation node.
#include <benchmark/benchmark.h>

#include "platform/Drawing.h"
#include "platform/Math.h"

static void BM_MatrixMultiply(benchmark::State& state) {
  MatrixWorldRotateY(0.3f);
  Matrix3D acc = MatrixIdentity;
  // The builders write their result into the global MatrixWorld, so the step is copied out.
  // Multiplying by a pure rotation keeps the accumulated values bounded over millions of
  // iterations.
  Matrix3D step = MatrixWorld;
  for (auto _ : state) {
    MatrixMultiply(&acc, &step);
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_MatrixMultiply);

static void BM_BuilderTranslate(benchmark::State& state) {
  float x = 0.0f;
  for (auto _ : state) {
    MatrixWorldTranslateXYZ(x, 2.0f, 3.0f);
    benchmark::DoNotOptimize(MatrixWorld);
    // A changing argument keeps the call from being worked out once and reused.
    x += 1.0f;
  }
}
BENCHMARK(BM_BuilderTranslate);

static void BM_BuilderRotate(benchmark::State& state) {
  float a = 0.0f;
  for (auto _ : state) {
    MatrixWorldRotateY(a);
    benchmark::DoNotOptimize(MatrixWorld);
    a += 0.01f;
  }
}
BENCHMARK(BM_BuilderRotate);

// One object's transform as the drawing code composes it: three turns and a move.
static void BM_ComposeObjectTransform(benchmark::State& state) {
  float a = 0.0f;
  for (auto _ : state) {
    // Starting from identity each pass keeps the transforms from piling up. MatrixWorld is shared
    // scratch space, so each builder's result must be multiplied in before the next builder
    // overwrites it.
    MatrixObject = MatrixIdentity;
    MatrixWorldRotateZ(a);
    MatrixMultiply(&MatrixObject, &MatrixWorld);
    MatrixWorldRotateX(a * 0.5f);
    MatrixMultiply(&MatrixObject, &MatrixWorld);
    MatrixWorldRotateY(a * 2.0f);
    MatrixMultiply(&MatrixObject, &MatrixWorld);
    MatrixWorldTranslateXYZ(a, 1.0f, -a);
    MatrixMultiply(&MatrixObject, &MatrixWorld);
    benchmark::DoNotOptimize(MatrixObject);
    a += 0.01f;
  }
}
BENCHMARK(BM_ComposeObjectTransform);

static void BM_MatrixInverse(benchmark::State& state) {
  MatrixWorldRotateY(0.3f);
  Matrix3D m = MatrixWorld;
  // Adds an offset to the rotation, so the matrix to invert is more than a plain turn.
  m.m[3][0] = 5.0f;
  Matrix3D out;
  for (auto _ : state) {
    MatrixInverse(&out, &m);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MatrixInverse);
