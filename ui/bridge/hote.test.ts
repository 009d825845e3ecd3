import { afterEach, describe, expect, it, vi } from 'vitest';
import { installerAndroid, installerBureau } from './fauxHotes';
import { estHoteNatif, texteErreur, typeHote } from './hote';

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('host kind', () => {
  it('is decided at each call, Android first', () => {
    expect(typeHote()).toBe('web');
    expect(estHoteNatif()).toBe(false);
    installerBureau({});
    expect(typeHote()).toBe('windows');
    installerAndroid({});
    expect(typeHote()).toBe('android');
    vi.unstubAllGlobals();
    expect(typeHote()).toBe('web');
  });

  it('ignores a runtime that is not on a native platform and a host without invoke', () => {
    installerAndroid({}, false);
    vi.stubGlobal('__MAVELO_HOST__', { kind: 'desktop' });
    expect(typeHote()).toBe('web');
    vi.stubGlobal('__MAVELO_RUNTIME__', {
      isNativePlatform: () => {
        throw new Error('bridge gone');
      },
      plugins: { MaveloNative: {} },
    });
    expect(typeHote()).toBe('web');
  });
});

describe('failure text', () => {
  it.each([
    ['Écriture fichier impossible : disque plein', 'Écriture fichier impossible : disque plein'],
    [new Error('Permission denied'), 'Permission denied'],
    [{ message: 'Storage full', code: 'E' }, 'Storage full'],
    [42, '42'],
  ])('of %j', (erreur, attendu) => {
    expect(texteErreur(erreur)).toBe(attendu);
  });
});
