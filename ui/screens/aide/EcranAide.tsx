// "Aide": how the application and each module work, offline, and the printable guide.
import { useState } from 'preact/hooks';
import { CATALOGUE, type DescripteurModule } from '../../core/catalogue';
import { NOM_APPLICATION } from '../../core/identity';
import { EMETTEUR } from '../../documents/emetteur';
import { Icone } from '../../widgets/Icone';
import type { ProprietesEcran } from '../shell/contrat';
import '../mises_a_jour/misesAJour.css';
import './aide.css';

function CartePriseEnMain({ titre, children }: { titre: string; children: preact.ComponentChildren }) {
  return (
    <section class="mavelo-carte mavelo-aide-carte">
      <h2>{titre}</h2>
      {children}
    </section>
  );
}

function PriseEnMain({ ouvrirMisesAJour }: { ouvrirMisesAJour?: () => void }) {
  return (
    <div class="mavelo-aide-cartes">
      <CartePriseEnMain titre="1. Travail 100 % hors ligne et données locales">
        <p>
          Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir,
          rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
        </p>
      </CartePriseEnMain>
      <CartePriseEnMain titre="2. Mises à jour ponctuelles et journal des nouveautés">
        <p>
          L'écran <strong>Mises à jour & Nouveautés</strong> vous montre à tout moment, sans Internet, ce que chaque version apporte en
          français clair. Vérifiez les mises à jour avec <strong>Vérifier les mises à jour</strong> quand vous le souhaitez : toutes vos
          données restent intactes.
        </p>
        {ouvrirMisesAJour && (
          <button type="button" class="mavelo-btn" onClick={ouvrirMisesAJour}>
            <Icone nom="rafraichir" />
            {' Ouvrir Mises à jour & Nouveautés'}
          </button>
        )}
      </CartePriseEnMain>
      <CartePriseEnMain titre="3. Sauvegardes chiffrées et sécurité">
        <p>
          Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée protégée par votre phrase secrète. Verrouillez
          votre session en un clic avec le bouton cadenas dans la barre supérieure.
        </p>
      </CartePriseEnMain>
    </div>
  );
}

function AideModule({ module, ouvrir }: { module: DescripteurModule; ouvrir: () => void }) {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  const champs = (obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4)).map((c) => c.libelle).join(', ');
  return (
    <section class="mavelo-carte mavelo-aide-carte">
      <h2>Module : {module.nom}</h2>
      <p>
        Objet géré : <strong>{module.objetCentral}</strong> · Document associé :{' '}
        <strong>{module.documents[0]?.nom ?? 'Document A4'}</strong>.
      </p>
      <ol>
        <li>
          Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de création.
        </li>
        <li>
          Renseignez les champs obligatoires : <strong>{champs}</strong>.
        </li>
        <li>
          Ouvrez n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher{' '}
          <strong>Aperçu & PDF A4</strong> ou <strong>Imprimer</strong>.
        </li>
        <li>
          Utilisez <strong>Fiche vierge</strong> en tête de liste pour imprimer un relevé papier à remplir sur le terrain puis reporter sans
          doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
        </li>
      </ol>
      <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={ouvrir}>
        <Icone nom={module.icone} />
        {` Ouvrir ${module.nom}`}
      </button>
    </section>
  );
}

export function EcranAide({ shell, session }: ProprietesEcran) {
  const [onglet, setOnglet] = useState<string>('prise-en-main');
  const [statut, setStatut] = useState('');
  const module = CATALOGUE.find((m) => m.id === onglet);

  const ouvrirGuide = async () => {
    try {
      const [{ ouvrirVisionneuse }, { composerGuide, MESSAGES_GUIDE, NOM_FICHIER_GUIDE }] = await Promise.all([
        import('../../documents/ouvrirVisionneuse'),
        import('../../documents/guide'),
      ]);
      ouvrirVisionneuse({
        orientation: 'portrait',
        base: 'Guide-Aide-cvr',
        construire: (o) => composerGuide(o, session.structure),
        nomFichierEnregistrement: () => NOM_FICHIER_GUIDE,
        messages: MESSAGES_GUIDE,
      });
    } catch (e) {
      setStatut(e instanceof Error ? e.message : String(e));
    }
  };

  return (
    <div class="mavelo-aide">
      <header class="mavelo-aide-entete">
        <h1>Aide interactive hors ligne — {NOM_APPLICATION}</h1>
        <p>
          Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong>{EMETTEUR.numero}</strong>
        </p>
        <div class="mavelo-actions">
          <button type="button" class="mavelo-btn mavelo-btn-primaire" onClick={() => void ouvrirGuide()}>
            <Icone nom="imprimer" />
            {' Guide PDF / Imprimer'}
          </button>
          {shell.ecranAccessible('formation') && (
            <button type="button" class="mavelo-btn" onClick={() => shell.allerA('formation')}>
              <Icone nom="formation" />
              {' Ouvrir la Formation'}
            </button>
          )}
        </div>
        {statut && (
          <p class="mavelo-erreur" role="status">
            {statut}
          </p>
        )}
      </header>
      <div class="mavelo-onglets" role="tablist" aria-label="Rubriques de l'aide">
        <button
          type="button"
          role="tab"
          aria-selected={onglet === 'prise-en-main'}
          class={onglet === 'prise-en-main' ? 'mavelo-onglet mavelo-actif' : 'mavelo-onglet'}
          onClick={() => setOnglet('prise-en-main')}
        >
          Prise en main
        </button>
        {CATALOGUE.map((m) => (
          <button
            key={m.id}
            type="button"
            role="tab"
            aria-selected={onglet === m.id}
            class={onglet === m.id ? 'mavelo-onglet mavelo-actif' : 'mavelo-onglet'}
            onClick={() => setOnglet(m.id)}
          >
            <Icone nom={m.icone} />
            {m.nomCourt || m.nom}
          </button>
        ))}
      </div>
      {module ? (
        <AideModule module={module} ouvrir={() => shell.ouvrirModule(module.id)} />
      ) : (
        <PriseEnMain ouvrirMisesAJour={shell.ecranAccessible('mises_a_jour') ? () => shell.allerA('mises_a_jour') : undefined} />
      )}
    </div>
  );
}
