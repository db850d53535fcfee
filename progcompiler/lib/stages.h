// The stages of a run, one per timer tick of the run (run.h), each taking the product of the stage
// before it and returning its own. A compile stage that fails throws CompileFailure.
//   compile:   source text -> Clean -> cleaned lines -> Token -> token table -> Check -> checked table
//              -> Compile -> compiled program
//   decompile: compiled lines -> Decompile -> decoded lines -> AddSpace -> indented lines
#pragma once

#include "progcompiler/lib/CompileFailure.h"
#include "progcompiler/lib/check.h"
#include "progcompiler/lib/clean.h"
#include "progcompiler/lib/compile.h"
#include "progcompiler/lib/decompile.h"
#include "progcompiler/lib/token.h"
