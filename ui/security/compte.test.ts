import { describe, expect, it, vi } from 'vitest';
import {
  comptesPourConnexion,
  compteDeSession,
  compteLu,
  compteProprietaire,
  deverrouiller,
  filtrerPin,
  ligneEtatPin,
  MESSAGES_ACCES,
  structureInitiale,
  verifierInitialisation,
  type Compte,
  type SaisieInitialisation,
} from './compte';

const hacherFaux = async (pin: string, sel: string) => `${sel}:${pin}`;
const compte = (p: Partial<Compte>): Compte => ({
  id: 'c',
  identifiant: 'x',
  nom_affiche: 'x',
  nom_complet: 'X',
  role: 'operateur',
  sel_hex: 's',
  pin_hash_hex: 's:111111',
  actif: true,
  cree_le: '2026-01-01T00:00:00.000Z',
  ...p,
});

describe('owner set-up', () => {
  const saisie: SaisieInitialisation = {
    identifiant: '  Delegue ',
    pin: '123456',
    paysCode: 'CD',
    nomOrganisme: '  ',
    villeSignature: '',
    signataireNom: ' Awa Ndinga ',
    signataireFonction: '',
  };

  it.each([
    [{ identifiant: '   ', pin: 'abc', confirmationPin: 'abc' }, "L'identifiant Propriétaire est obligatoire."],
    [{ identifiant: 'a', pin: '12345', confirmationPin: '12345' }, 'Le code PIN doit comporter exactement 6 chiffres.'],
    [{ identifiant: 'a', pin: '1234567', confirmationPin: '1234567' }, 'Le code PIN doit comporter exactement 6 chiffres.'],
    [{ identifiant: 'a', pin: '123456', confirmationPin: '' }, MESSAGES_ACCES.pinConfirmation],
    [{ identifiant: 'a', pin: '123456', confirmationPin: '123465' }, MESSAGES_ACCES.pinConfirmation],
    [{ identifiant: 'a', pin: '123456', confirmationPin: '123456' }, null],
  ])('checks %o', (s, attendu) => expect(verifierInitialisation(s)).toBe(attendu));

  it('builds the structure and the owner account from the form', () => {
    expect(structureInitiale(saisie)).toMatchObject({
      nomOrganisme: 'Mon Entreprise',
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
      signataireNom: 'Awa Ndinga',
      signataireFonction: 'Le Responsable',
      niveaux: [],
      afficherLogo: false,
    });
    expect(compteProprietaire(saisie, 'id1', 'sel', 'hash', new Date(Date.UTC(2026, 0, 2)))).toEqual({
      id: 'id1',
      identifiant: 'Delegue',
      nom_affiche: 'Delegue',
      nom_complet: 'Awa Ndinga',
      role: 'proprietaire',
      sel_hex: 'sel',
      pin_hash_hex: 'hash',
      actif: true,
      cree_le: '2026-01-02T00:00:00.000Z',
    });
  });

  it('keeps only six digits of a PIN field', () => {
    expect(filtrerPin('12a3-45 67 8')).toBe('123456');
  });
});

describe('sign-in', () => {
  const proprio = compte({ id: 'p', identifiant: 'Delegue', role: 'proprietaire', pin_hash_hex: 's:123456' });
  const revoque = compte({ id: 'r', identifiant: 'ancien', actif: false, pin_hash_hex: 's:222222' });
  const comptes = [compte({ id: 'b', identifiant: 'bea' }), revoque, compte({ id: 'a', identifiant: 'ali' }), proprio];

  it.each([
    ['  ', '123456', 'Sélectionnez ou saisissez votre identifiant.'],
    ['delegue', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['inconnu', '123456', 'Identifiant introuvable sur cet appareil.'],
    ['ANCIEN', '222222', 'Ce compte a été révoqué par le Propriétaire.'],
    ['delegue', '654321', 'Code PIN incorrect. Veuillez réessayer.'],
  ])('refuses %j / %j', async (id, pin, message) => {
    const r = await deverrouiller(comptes, id, pin, hacherFaux);
    expect(r).toMatchObject({ ok: false, message });
  });

  it('accepts the owner in any case with surrounding blanks, hashing only then', async () => {
    const hacher = vi.fn(hacherFaux);
    await deverrouiller(comptes, 'inconnu', '123456', hacher);
    expect(hacher).not.toHaveBeenCalled();
    const r = await deverrouiller(comptes, '  DELEGUE ', '123456', hacher);
    expect(r).toEqual({ ok: true, compte: proprio });
  });

  it('reads stored accounts defensively, and one without a PIN hash is refused with the ordinary message', async () => {
    expect(compteLu(null)).toBeNull();
    expect(compteLu({ identifiant: 'sans-id' })).toBeNull();
    const abime = compteLu({ id: 'z', identifiant: 42, role: 7, actif: 'oui', pin_hash_hex: null, sel_hex: 's' });
    expect(abime).toMatchObject({ id: 'z', identifiant: '', nom_complet: '', role: 'lecteur', actif: false, pin_hash_hex: '' });
    const sansHash = compteLu({ id: 'y', identifiant: 'Yao', sel_hex: 's', actif: true }) as Compte;
    const hacher = vi.fn(hacherFaux);
    // The broken entries stand among the others: the list and the unlock still work.
    const liste = [abime as Compte, sansHash, ...comptes];
    expect(comptesPourConnexion(liste).map((c) => c.id)).toEqual(['p', 'a', 'b', 'y']);
    expect(await deverrouiller(liste, 'yao', '123456', hacher)).toMatchObject({
      ok: false,
      message: 'Code PIN incorrect. Veuillez réessayer.',
    });
    expect(hacher).not.toHaveBeenCalled();
    expect(await deverrouiller(liste, 'delegue', '123456', hacher)).toEqual({ ok: true, compte: proprio });
  });

  it('lists active accounts owner first and resumes only an active session', () => {
    expect(comptesPourConnexion(comptes).map((c) => c.id)).toEqual(['p', 'a', 'b']);
    expect(compteDeSession(comptes, 'p')).toBe(proprio);
    expect(compteDeSession(comptes, 'r')).toBeNull();
    expect(compteDeSession(comptes, null)).toBeNull();
  });

  it.each([
    [0, false, false, 'Saisissez vos 6 chiffres'],
    [3, false, false, 'Saisie en cours : 3 / 6 chiffres'],
    [6, false, false, '6 / 6 chiffres saisis — prêt à déverrouiller'],
    [6, true, false, 'Vérification sécurisée…'],
    [0, false, true, 'Code PIN erroné — saisissez vos 6 chiffres'],
  ])('status line for %i digits', (n, verif, err, attendu) => {
    expect(ligneEtatPin(n, verif, err)).toBe(attendu);
  });
});
