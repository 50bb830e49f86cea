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
  // The CP437 code of a Unicode code point, -1 when it has none.
  _pallerokamu_key_code(unicode: number): number;
}

export default function createGame(options: {
  page: Partial<import('./game.js').PageBridge>;
  print(text: string): void;
  printErr(text: string): void;
}): Promise<Game>;
