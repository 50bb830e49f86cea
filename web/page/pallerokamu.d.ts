// The game's WebAssembly module as emscripten builds it (web/CMakeLists.txt: -sMODULARIZE,
// -sEXPORT_ES6, the exported functions and runtime methods): what the page uses of it. Types
// only, for the check of the page's JavaScript; the build writes pallerokamu.js itself.
export interface GameFiles {
  mkdir(path: string): void;
  writeFile(path: string, data: Uint8Array): void;
  readFile(path: string): Uint8Array;
}

export interface Game {
  FS: GameFiles;
  ccall(name: 'pallerokamu_run', returns: null, types: [], args: [], options: { async: true }): Promise<void>;
  // The key number of a Unicode code point typed (pc_tables.js KEY_NUMBERS).
  _pallerokamu_key(unicode: number): number;
}

export default function createGame(options: {
  page: Partial<import('./game.js').PageBridge>;
  print(text: string): void;
  printErr(text: string): void;
  wasmBinary?: Uint8Array;  // the .wasm's bytes, when the page has fetched them itself
  locateFile?(file: string): string;
}): Promise<Game>;
