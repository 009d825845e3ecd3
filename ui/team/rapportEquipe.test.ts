import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../core/structure';
import { descriptionRapport } from '../documents/rapport';
import type { Compte } from '../security/compte';
import { contenuRapportEquipe } from './rapportEquipe';

const compte = (identifiant: string, role: string, actif: boolean, premier_acces?: boolean): Compte => ({
  id: identifiant,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant.toUpperCase(),
  role,
  sel_hex: '',
  pin_hash_hex: '',
  actif,
  premier_acces,
  cree_le: '',
});

describe('team access report', () => {
  it('lists every account with the screen texts and the sharing state', () => {
    const comptes = [
      compte('delegue', 'proprietaire', true),
      compte('awa', 'lecteur', false, true),
      compte('ben', 'gestionnaire', true, false),
    ];
    const d = descriptionRapport(contenuRapportEquipe(comptes, { actif: false, url_base: '' }), structureParDefaut(), 'portrait');
    expect(d).toMatchObject({
      titre: "État des accès d'équipe & partage Wi-Fi local",
      sousTitre: 'Serveur Wi-Fi local arrêté',
      reference: 'EQP-CVR',
      entetes: ['Identifiant', 'Nom complet', 'Rôle', 'Premier accès', 'Statut'],
      alignements: ['left', 'left', 'center', 'center', 'center'],
      signable: true,
    });
    expect(d.lignes).toEqual([
      ['delegue', 'DELEGUE', 'Propriétaire', '—', 'Actif'],
      ['awa', 'AWA', 'Lecteur', 'À personnaliser', 'Révoqué'],
      ['ben', 'BEN', 'Gestionnaire', 'Personnalisé', 'Actif'],
    ]);
    expect(contenuRapportEquipe([], { actif: true, url_base: 'http://192.168.1.20:47820' }).sousTitre).toBe(
      'Serveur Wi-Fi actif : http://192.168.1.20:47820',
    );
  });
});
