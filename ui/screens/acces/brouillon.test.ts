import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ecrireBrouillon, lireBrouillon, type BrouillonInitialisation } from './brouillon';
import { idCourtAppareil, oublierIdCourtEnMemoire } from '../../security/appareil';

const memoire = () => {
  const m = new Map<string, string>();
  return {
    m,
    getItem: (k: string) => m.get(k) ?? null,
    setItem: (k: string, v: string) => void m.set(k, v),
    removeItem: (k: string) => void m.delete(k),
  };
};
const defauts: BrouillonInitialisation = {
  etape: 1,
  identifiant: 'proprietaire',
  nomOrganisme: '',
  paysCode: 'CG',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
};

describe('set-up draft', () => {
  let local: ReturnType<typeof memoire>;
  beforeEach(() => {
    local = memoire();
    vi.stubGlobal('localStorage', local);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('takes each field only when it has the right type, and never stores a PIN', () => {
    local.setItem('mavelo-assistant-draft-v1', JSON.stringify({ etape: '2', identifiant: 'awa', paysCode: 5, nomOrganisme: 'Comité' }));
    expect(lireBrouillon(defauts)).toEqual({ ...defauts, identifiant: 'awa', nomOrganisme: 'Comité' });
    ecrireBrouillon({ ...defauts, etape: 2, pin: '123456' } as BrouillonInitialisation);
    expect(local.getItem('mavelo-assistant-draft-v1')).not.toContain('123456');
    expect(lireBrouillon(defauts).etape).toBe(2);
    local.setItem('mavelo-assistant-draft-v1', '{cassé');
    expect(lireBrouillon(defauts)).toEqual(defauts);
  });
});

describe('device short identifier', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    oublierIdCourtEnMemoire();
  });

  it('is drawn once and kept; empty when it cannot be kept', () => {
    const local = memoire();
    vi.stubGlobal('localStorage', local);
    const id = idCourtAppareil();
    expect(id).toMatch(/^CVR-[2-9A-Z]{6}$/);
    oublierIdCourtEnMemoire();
    expect(idCourtAppareil()).toBe(id);
    oublierIdCourtEnMemoire();
    vi.stubGlobal('localStorage', {
      getItem: () => null,
      setItem: () => {
        throw new Error('quota');
      },
    });
    expect(idCourtAppareil()).toBe('');
  });
});
