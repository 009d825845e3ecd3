import js from '@eslint/js';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'node_modules/', 'build*/'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    languageOptions: {
      globals: {
        window: 'readonly', document: 'readonly', console: 'readonly', process: 'readonly',
        setTimeout: 'readonly', clearTimeout: 'readonly', setInterval: 'readonly',
        clearInterval: 'readonly', localStorage: 'readonly', sessionStorage: 'readonly',
        crypto: 'readonly', performance: 'readonly', fetch: 'readonly', URL: 'readonly',
        Blob: 'readonly', TextEncoder: 'readonly', TextDecoder: 'readonly', navigator: 'readonly',
        indexedDB: 'readonly', HTMLElement: 'readonly', Event: 'readonly', CustomEvent: 'readonly',
      },
    },
    rules: {
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // Layers: screens depend on documents, team, security, bridge, widgets and core, never the reverse.
    files: ['ui/core/**', 'ui/security/**', 'ui/documents/**', 'ui/team/**', 'ui/bridge/**', 'ui/widgets/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        { patterns: [{ group: ['**/screens', '**/screens/**'], message: 'Only screens may import screens: take what is needed as an input, or move it down.' }] },
      ],
    },
  },
  {
    // The records core is the bottom layer: it reaches up to nothing.
    files: ['ui/core/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/screens', '**/screens/**', '**/security', '**/security/**', '**/documents', '**/documents/**', '**/team', '**/team/**', '**/bridge', '**/bridge/**', '**/widgets', '**/widgets/**'],
              message: 'The records core imports only from itself and libraries.',
            },
          ],
        },
      ],
    },
  },
  {
    // Widgets drawn both by the screens and by the document viewer: they know no records, no
    // documents and no host, so that either side may use them.
    files: ['ui/widgets/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              group: ['**/screens', '**/screens/**', '**/security', '**/security/**', '**/documents', '**/documents/**', '**/team', '**/team/**', '**/bridge', '**/bridge/**', '**/core', '**/core/**'],
              message: 'A shared widget imports only from its own folder and libraries: take data as properties.',
            },
          ],
        },
      ],
    },
  },
  {
    // End-to-end steps wait on the state they check: a value read once from the page and then
    // asserted races the page's next drawing.
    files: ['e2e/**/*.ts'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: 'CallExpression[callee.name="expect"] > AwaitExpression',
          message: 'Read the page inside a retrying check: await expect.poll(() => read()).toBe(...).',
        },
        {
          selector: 'MemberExpression[object.callee.name="expect"][property.name="resolves"]',
          message: 'expect(promise).resolves reads once: use await expect.poll(() => read()).',
        },
        {
          selector: 'MemberExpression[object.callee.name="expect"][property.name=/^(toBeTruthy|toBeDefined)$/]',
          message: 'A locator or a promise is always truthy: check what the page shows (waitFor, expect.poll).',
        },
        {
          selector: 'CallExpression[callee.property.name="waitForTimeout"]',
          message: 'Wait for the state the next step needs, not for a delay.',
        },
      ],
    },
  },
  {
    files: ['**/*.js', '**/*.mjs'],
    ...tseslint.configs.disableTypeChecked,
  },
);
