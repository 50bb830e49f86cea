// The page's JavaScript and the tests' own, linted with eslint's recommended rules: run from
// the repository's root as `npm --prefix tests/web run check`.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['web/page/**/*.js'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['web/page/service_worker.js'],
    languageOptions: { globals: globals.serviceworker },
  },
  {
    files: ['tests/web/**/*.mjs', 'bench/web_bench.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  { ignores: ['tests/web/node_modules/', 'build/'] },
];
