// The dashboard: who is working for which organisation, the record counts, quick access
// to the five modules and the sample loader on an empty device.
import { useState } from 'preact/hooks';
import { CATALOGUE } from '../../core/catalogue';
import { chargerExemples } from '../../core/exemples';
import { VERSION_APPLICATION } from '../../core/identity';
import { paysParCode } from '../../core/pays';
import { idCourtAppareil } from '../../security/appareil';
import { libelleRole } from '../../core/droits';
import { totalComptages } from '../../core/comptages';
import type { ProprietesEcran } from '../shell/contrat';
import { Icone } from '../../widgets/Icone';
import { NOM_APPLICATION } from '../../core/identity';
import { lireDonneesSynthese } from './lectureSynthese';
import { carteMiseAJourDue, marquerMiseAJourAcquittee } from './postMiseAJour';
import { contenuRapportSynthese, type ContenuRapportSynthese } from './synthese';
import { descriptionRapport } from '../../documents/rapport';
import { PanneauMessage } from '../composants/PanneauMessage';

export function Accueil({ shell, session }: ProprietesEcran) {
  const [carteMaj, setCarteMaj] = useState(carteMiseAJourDue);
  const [message, setMessage] = useState('');
  const [chargement, setChargement] = useState(false);
  const { compte, structure, comptages, collaborateur, permissions, telephone } = session;
  const total = totalComptages(comptages);
  const pays = paysParCode(structure.paysCode);
  const role = libelleRole(compte.role);
  const moduleOuvrable = shell.ecranAccessible('module');

  const acquitter = () => {
    marquerMiseAJourAcquittee(VERSION_APPLICATION);
    setCarteMaj(false);
  };

  const chargerLesExemples = async () => {
    if (chargement) return;
    setChargement(true);
    setMessage('');
    try {
      await chargerExemples({ identifiant: compte.identifiant, role: compte.role });
      await shell.recompter();
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    } finally {
      setChargement(false);
    }
  };

  const ouvrirRapport = async () => {
    const ouvrir = shell.ouvrirVisionneuseDocument;
    if (!ouvrir) return;
    try {
      const contenu: ContenuRapportSynthese = contenuRapportSynthese({
        donnees: await lireDonneesSynthese(session),
        nomOrganisme: structure.nomOrganisme,
        nomApplication: NOM_APPLICATION,
        version: VERSION_APPLICATION,
        collaborateur,
        idCourtAppareil: collaborateur ? '' : idCourtAppareil(),
      });
      ouvrir({
        construire: (o) => descriptionRapport(contenu, structure, o === 'paysage' ? 'landscape' : 'portrait'),
        orientation: 'portrait',
        nomFichierBase: contenu.nomFichierBase,
      });
    } catch (e) {
      setMessage(e instanceof Error ? e.message : String(e));
    }
  };

  return (
    <div class="mavelo-accueil">
      <PanneauMessage message={message} fermer={() => setMessage('')} />

      {carteMaj && (
        <section class="mavelo-carte mavelo-carte-maj" aria-labelledby="mavelo-maj-titre">
          <h2 id="mavelo-maj-titre">Version {VERSION_APPLICATION} installée</h2>
          <p>Vos dossiers, comptes et réglages sont restés intacts sur cet appareil. L'application fonctionne 100 % hors ligne.</p>
          <div class="mavelo-actions">
            <button
              type="button"
              class="mavelo-btn mavelo-btn-primaire"
              onClick={() => {
                acquitter();
                shell.allerA('mises_a_jour');
              }}
            >
              Lire le journal des mises à jour
            </button>
            <button type="button" class="mavelo-btn" onClick={acquitter}>
              Fermer
            </button>
          </div>
        </section>
      )}

      <div class="mavelo-accueil-entete">
        <h1 class="mavelo-accueil-titre">Tableau de bord — {structure.nomOrganisme}</h1>
        {telephone ? (
          <div class="mavelo-puces">
            <span class="mavelo-puce">
              {pays.nom} · {structure.devise}
            </span>
            <span class="mavelo-puce">
              {compte.nom_complet} ({role})
            </span>
          </div>
        ) : (
          <p class="mavelo-accueil-session">
            {pays.nom} · {structure.devise} · Session : <strong>{compte.nom_complet}</strong> ({role})
          </p>
        )}
      </div>

      <div class="mavelo-actions">
        {total === 0 && !collaborateur && permissions.peutEcrire && (
          <button type="button" class="mavelo-btn mavelo-btn-primaire" disabled={chargement} onClick={() => void chargerLesExemples()}>
            Charger des exemples (5 modules)
          </button>
        )}
        {shell.ouvrirVisionneuseDocument && (
          <button type="button" class="mavelo-btn" onClick={() => void ouvrirRapport()}>
            <Icone nom="imprimer" />
            {' Rapport PDF / Imprimer la synthèse'}
          </button>
        )}
        {shell.ecranAccessible('aide') && (
          <button type="button" class="mavelo-btn" onClick={() => shell.allerA('aide')}>
            <Icone nom="aide" />
            {' Guide interactif'}
          </button>
        )}
      </div>

      <div class="mavelo-tuiles">
        <div class="mavelo-tuile mavelo-carte">
          <span class="mavelo-tuile-libelle">Total enregistrements</span>
          <span class="mavelo-tuile-valeur" data-testid="total-enregistrements">
            {total}
          </span>
        </div>
        <div class="mavelo-tuile mavelo-carte">
          <span class="mavelo-tuile-libelle">Modules intégrés</span>
          <span class="mavelo-tuile-valeur">{CATALOGUE.length}</span>
        </div>
        {collaborateur ? (
          <div class="mavelo-tuile mavelo-carte">
            <span class="mavelo-tuile-libelle">Mode collaborateur</span>
            <span class="mavelo-tuile-valeur mavelo-tuile-petite">{session.connecte ? 'Wi-Fi synchronisé' : 'Hors ligne'}</span>
          </div>
        ) : (
          <div class="mavelo-tuile mavelo-carte">
            <span class="mavelo-tuile-libelle">ID court appareil</span>
            <span class="mavelo-tuile-valeur mavelo-tuile-petite">{idCourtAppareil() || 'Local'}</span>
          </div>
        )}
      </div>

      <h2 class="mavelo-accueil-sous-titre">Accès rapide aux cinq modules</h2>
      <ul class="mavelo-acces-rapide">
        {CATALOGUE.map((m) => {
          const contenu = (
            <>
              <Icone nom={m.icone} taille={20} />
              <span class="mavelo-acces-rapide-nom">{telephone ? m.nomCourt : m.nom}</span>
              <span class="mavelo-compteur" data-module={m.id}>
                {comptages[m.id] ?? 0}
              </span>
            </>
          );
          return (
            <li key={m.id}>
              {moduleOuvrable ? (
                <button type="button" class="mavelo-acces-rapide-btn mavelo-carte" onClick={() => shell.ouvrirModule(m.id)}>
                  {contenu}
                </button>
              ) : (
                <div class="mavelo-acces-rapide-btn mavelo-carte">{contenu}</div>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}
